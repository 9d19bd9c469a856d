// The kinds library's ranking against the core library's analysis: every held-out value of
// the shipped model, through TarnwickKindsClassify, and its test-result string through
// Analyze of libTarnwick on the model's own trained file. Over the kinds that no check or list
// of the value rules out (the kinds road gives the others 0, the analysis knows nothing of
// them), both must give the same order and the same confidences within a stated bound: the
// kinds road sums logarithms where the analysis multiplies, which rounds apart in the last
// bits, and it leaves out states under 1e-17 of the likeliest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tarnwick/kinds.h"
#include "tarnwick/tarnwick.h"

namespace {

// What the two roads may differ by: relative to the likeliest state's confidence.
constexpr double kBound = 1e-12;

struct Analysis {
    std::string letters;
    std::vector<double> confidences;
};

class KindsRankingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(TarnwickKindsOpen(TARNWICK_KINDS_MODEL, &m_model), 0) << TarnwickKindsLastError();
        ASSERT_EQ(CreateBayesianEngine(&m_engine), 0);
        ASSERT_NE(m_engine, nullptr);
        ASSERT_EQ(InitializeThruFile(m_engine, TARNWICK_KINDS_MODEL "/kinds.trained"), 0);
        ASSERT_EQ(TarnwickKindsCount(m_model, &m_kinds), 0);
        for (int kind = 0; kind < m_kinds; ++kind) {
            const char* id = nullptr;
            ASSERT_EQ(TarnwickKindsDescribe(m_model, kind, &id, nullptr), 0);
            m_ids.push_back(id);
        }
    }
    void TearDown() override {
        TarnwickKindsClose(&m_model);
        DestroyBayesianEngine(&m_engine);
    }

    // Per kind, whether a test of the value rules it out (as Explain against the background,
    // which nothing rules out, says).
    std::vector<bool> RuledOut(const std::string& value) {
        std::vector<bool> ruled(static_cast<std::size_t>(m_kinds), false);
        TarnwickKindsWeight weights[128];
        for (int kind = 0; kind < m_kinds; ++kind) {
            int capacity = 128;
            EXPECT_EQ(TarnwickKindsExplain(m_model, value.data(), value.size(), kind,
                                           TARNWICK_NO_KIND, weights, &capacity),
                      0);
            for (int i = 0; i < capacity; ++i) {
                ruled[static_cast<std::size_t>(kind)] =
                    ruled[static_cast<std::size_t>(kind)] || (weights[i].rules & 1) != 0;
            }
        }
        return ruled;
    }

    Analysis Analyse(const std::string& results) {
        Analysis analysis;
        analysis.letters.resize(static_cast<std::size_t>(m_kinds) + 1);
        analysis.confidences.resize(analysis.letters.size());
        int capacity = m_kinds + 1;
        EXPECT_EQ(Analyze(m_engine, results.c_str(), &analysis.letters[0],
                          analysis.confidences.data(), &capacity),
                  0);
        return analysis;
    }

    TarnwickKinds* m_model = nullptr;
    void* m_engine = nullptr;
    int m_kinds = 0;
    std::vector<std::string> m_ids;
};

// The letter of each kind's hypothesis state, from the model's manifest.
std::vector<char> LettersOfKinds(const std::vector<std::string>& ids, char& background) {
    std::ifstream manifest(TARNWICK_KINDS_MODEL "/manifest.tsv");
    std::vector<char> letters(ids.size(), 0);
    std::string line;
    while (std::getline(manifest, line)) {
        // kind<TAB>letter<TAB>id<TAB>name, background<TAB>letter
        if (line.rfind("background\t", 0) == 0) {
            background = line[11];
        }
        if (line.rfind("kind\t", 0) != 0) {
            continue;
        }
        const std::string text = line.substr(7, line.find('\t', 7) - 7);
        for (std::size_t k = 0; k < ids.size(); ++k) {
            if (ids[k] == text) {
                letters[k] = line[5];
            }
        }
    }
    return letters;
}

TEST_F(KindsRankingTest, EveryHeldOutValueRanksAsTheCoreAnalysisRanksItsResults) {
    char background = 0;
    const std::vector<char> letters = LettersOfKinds(m_ids, background);
    for (std::size_t k = 0; k < letters.size(); ++k) {
        ASSERT_NE(letters[k], 0) << "no letter of " << m_ids[k];
    }
    std::ifstream heldOut(TARNWICK_KINDS_MODEL "/training/heldout.tsv");
    ASSERT_TRUE(heldOut) << "no held-out values";
    std::string line;
    int values = 0;
    double widest = 0;
    while (std::getline(heldOut, line)) {
        const std::string value = line.substr(line.find('\t') + 1);
        const char* results = nullptr;
        ASSERT_EQ(TarnwickKindsResults(m_model, value.data(), value.size(), &results), 0);
        const std::string resultString = results;
        if (resultString.empty()) {
            continue;  // an empty value has no tests
        }
        ++values;
        const std::vector<bool> ruled = RuledOut(value);
        std::vector<int> kinds(static_cast<std::size_t>(m_kinds) + 1);
        std::vector<double> confidences(kinds.size());
        int capacity = m_kinds + 1;
        ASSERT_EQ(TarnwickKindsClassify(m_model, value.data(), value.size(), kinds.data(),
                                        confidences.data(), &capacity),
                  0);
        // The analysis over the allowed states alone: its order, its confidences made to sum
        // to one over them.
        const Analysis analysis = Analyse(resultString);
        std::string allowedOrder;
        std::vector<double> allowedConfidences;
        double sum = 0;
        for (std::size_t i = 0; i < analysis.letters.size(); ++i) {
            const char letter = analysis.letters[i];
            bool allowed = letter == background;
            for (std::size_t k = 0; k < letters.size(); ++k) {
                allowed = allowed || (letters[k] == letter && !ruled[k]);
            }
            if (allowed) {
                allowedOrder += letter;
                allowedConfidences.push_back(analysis.confidences[i]);
                sum += analysis.confidences[i];
            }
        }
        std::size_t place = 0;
        for (std::size_t i = 0; i < kinds.size() && confidences[i] > 0; ++i, ++place) {
            const char letter = kinds[i] == TARNWICK_NO_KIND
                                    ? background
                                    : letters[static_cast<std::size_t>(kinds[i])];
            ASSERT_LT(place, allowedOrder.size()) << value;
            EXPECT_EQ(letter, allowedOrder[place]) << value << " at " << i;
            const double difference = std::fabs(confidences[i] - allowedConfidences[place] / sum);
            EXPECT_LE(difference, kBound * confidences[0]) << value << " at " << i;
            widest = std::max(widest, difference / confidences[0]);
        }
        // What the kinds road left out as negligible is so in the analysis too.
        for (; place < allowedOrder.size(); ++place) {
            EXPECT_LT(allowedConfidences[place] / sum, 1e-16 * confidences[0])
                << value << ": " << allowedOrder[place];
        }
    }
    EXPECT_GT(values, 10000);
    std::printf("%d held-out values; widest difference %.3g of the likeliest confidence\n", values,
                widest);
}

}  // namespace
