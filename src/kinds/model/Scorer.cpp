#include "kinds/model/Scorer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "kinds/base/KindsError.h"
#include "network/Keys.h"

namespace tarnwick::kinds {

namespace {

constexpr double kNegligible = 40.0;
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// scores[h] = base[h] + the rows' [h], in the rows' order, for the given states alone: the
// one loop of a value's scoring. Four states at a time, each its own sum, so that the sums do
// not wait for one another.
void AddRows(double* __restrict scores, const double* __restrict base,
             const double* __restrict rows, const std::size_t* offsets, std::size_t count,
             const std::size_t* states, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::size_t h0 = states[i];
        const std::size_t h1 = states[i + 1];
        const std::size_t h2 = states[i + 2];
        const std::size_t h3 = states[i + 3];
        double s0 = base[h0];
        double s1 = base[h1];
        double s2 = base[h2];
        double s3 = base[h3];
        for (std::size_t r = 0; r < count; ++r) {
            const double* row = rows + offsets[r];
            s0 += row[h0];
            s1 += row[h1];
            s2 += row[h2];
            s3 += row[h3];
        }
        scores[h0] = s0;
        scores[h1] = s1;
        scores[h2] = s2;
        scores[h3] = s3;
    }
    for (; i < n; ++i) {
        const std::size_t h = states[i];
        double sum = base[h];
        for (std::size_t r = 0; r < count; ++r) {
            sum += rows[offsets[r] + h];
        }
        scores[h] = sum;
    }
}

}  // namespace

Scorer::Scorer(const NaiveBayesNet& network, const std::vector<Extractor::Test>& tests)
    : m_stateIndex(tests.size()) {
    const Hypothesis& hypothesis = *network.GetHypothesis().Get();
    std::vector<String> conditions;
    for (std::int32_t h = 0; h < hypothesis.States().Size(); ++h) {
        conditions.push_back(Keys::Condition(hypothesis.States().At(h)));
        const Double* prior = hypothesis.FindProbability(conditions.back());
        if (prior == nullptr) {
            throw KindsError("the trained network lacks a prior probability");
        }
        m_logPrior.push_back(std::log(prior->m_value));
    }
    if (static_cast<std::size_t>(network.TestCount()) != tests.size()) {
        throw KindsError("its network has " + std::to_string(network.TestCount()) +
                         " tests for the " + std::to_string(tests.size()) + " of its manifest");
    }
    std::size_t rows = 0;
    for (std::size_t t = 0; t < tests.size(); ++t) {
        m_firstRow.push_back(rows);
        m_stateIndex[t].fill(-1);
        for (std::size_t s = 0; s < tests[t].states.size(); ++s) {
            m_stateIndex[t][static_cast<unsigned char>(tests[t].states[s])] =
                static_cast<signed char>(s);
        }
        rows += tests[t].states.size();
    }
    m_rows.resize(rows * States());
    for (std::size_t t = 0; t < tests.size(); ++t) {
        const BayesTest& test = network.TestAt(static_cast<std::int32_t>(t));
        if (test.Label().Std() != tests[t].label) {
            throw KindsError("its network's test " + test.Tag().Std() + " is not \"" +
                             tests[t].label + "\"");
        }
        for (std::size_t s = 0; s < tests[t].states.size(); ++s) {
            const String state(tests[t].states[s]);
            for (std::size_t h = 0; h < conditions.size(); ++h) {
                const Double* probability =
                    test.FindProbability(test.MakeKey(conditions[h], state));
                if (probability == nullptr) {
                    throw KindsError("the trained network lacks the probability of a test state");
                }
                m_rows[(m_firstRow[t] + s) * States() + h] = std::log(probability->m_value);
            }
        }
    }
    PrepareDeltas(tests);
}

// Most values share most tests' commonest states: their rows are summed once into the base,
// and a value adds only the differences of the tests where its state is another.
void Scorer::PrepareDeltas(const std::vector<Extractor::Test>& tests) {
    const std::size_t n = States();
    m_base = m_logPrior;
    m_commonResult.assign(tests.size(), 0);
    m_deltas.assign(m_rows.size() + tests.size() * n, 0.0);
    for (std::size_t t = 0; t < tests.size(); ++t) {
        const std::size_t count = tests[t].states.size();
        double best = -std::numeric_limits<double>::infinity();
        std::size_t commonState = 0;
        for (std::size_t state = 0; state < count; ++state) {
            double sum = 0;
            for (std::size_t h = 0; h < n; ++h) {
                sum += m_rows[(m_firstRow[t] + state) * n + h];
            }
            if (sum > best) {
                best = sum;
                commonState = state;
            }
        }
        m_commonResult[t] = tests[t].states[commonState];
        const double* common = &m_rows[(m_firstRow[t] + commonState) * n];
        for (std::size_t h = 0; h < n; ++h) {
            m_base[h] += common[h];
        }
        for (std::size_t state = 0; state < count; ++state) {
            for (std::size_t h = 0; h < n; ++h) {
                m_deltas[(m_firstRow[t] + state) * n + h] =
                    m_rows[(m_firstRow[t] + state) * n + h] - common[h];
            }
        }
        // A test not observed takes its common row back out.
        for (std::size_t h = 0; h < n; ++h) {
            m_deltas[m_rows.size() + t * n + h] = -common[h];
        }
    }
}

double Scorer::LogProbability(std::size_t test, char state, std::size_t h) const {
    const int s = m_stateIndex.at(test)[static_cast<unsigned char>(state)];
    if (s < 0) {
        return 0;
    }
    return m_rows[(m_firstRow[test] + static_cast<std::size_t>(s)) * States() + h];
}

void Scorer::Confidences(ClassifyState& state) const {
    const std::size_t n = States();
    const std::string_view results = state.results;
    const std::vector<std::size_t>& allowed = state.allowedStates;
    std::vector<double>& confidences = state.confidences;
    // Only the allowed states are scored: the others' confidences are 0 whatever their scores.
    state.scores.resize(n);
    double* __restrict scores = state.scores.data();
    const std::size_t tests = m_firstRow.size();
    const std::size_t observed = std::min(results.size(), tests);
    std::vector<std::size_t>& offsets = state.rows;
    offsets.resize(tests);
    std::size_t rows = 0;
    const auto addRow = [&](std::size_t t) {
        const int state =
            t < observed ? m_stateIndex[t][static_cast<unsigned char>(results[t])] : -1;
        offsets[rows++] = state < 0 ? m_rows.size() + t * n
                                    : (m_firstRow[t] + static_cast<std::size_t>(state)) * n;
    };
    const auto addRows = [&](std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t) {
            if (results[t] != m_commonResult[t]) {
                addRow(t);
            }
        }
    };
    // Eight results at a time against the commonest states, which most of them are in.
    std::size_t t = 0;
    for (; t + 8 <= observed; t += 8) {
        std::uint64_t eight;
        std::uint64_t common;
        std::memcpy(&eight, results.data() + t, 8);
        std::memcpy(&common, m_commonResult.data() + t, 8);
        std::uint64_t differ = eight ^ common;
        if (kLittleEndian) {
            // The lowest byte that differs is the first result that does: the rows stay in
            // the tests' order, which the sums' rounding depends on.
            while (differ != 0) {
                const unsigned byte = static_cast<unsigned>(__builtin_ctzll(differ)) / 8;
                addRow(t + byte);
                differ &= ~(std::uint64_t{0xff} << (byte * 8));
            }
        } else if (differ != 0) {
            addRows(t, t + 8);
        }
    }
    if (kLittleEndian && t < observed && observed >= 8) {
        // The last few results as the last eight, without the bytes already compared.
        const std::size_t start = observed - 8;
        std::uint64_t eight;
        std::uint64_t common;
        std::memcpy(&eight, results.data() + start, 8);
        std::memcpy(&common, m_commonResult.data() + start, 8);
        std::uint64_t differ = (eight ^ common) & (~std::uint64_t{0} << ((t - start) * 8));
        while (differ != 0) {
            const unsigned byte = static_cast<unsigned>(__builtin_ctzll(differ)) / 8;
            addRow(start + byte);
            differ &= ~(std::uint64_t{0xff} << (byte * 8));
        }
    } else {
        addRows(t, observed);
    }
    for (t = observed; t < tests; ++t) {
        addRow(t);
    }
    AddRows(scores, m_base.data(), m_deltas.data(), offsets.data(), rows, allowed.data(),
            allowed.size());
    double best = -std::numeric_limits<double>::infinity();
    for (std::size_t h : allowed) {
        best = std::max(best, scores[h]);
    }
    // The states left out add 0 to the sum, which leaves it as it is.
    confidences.resize(n);
    std::fill(confidences.begin(), confidences.end(), 0.0);
    double sum = 0;
    for (std::size_t h : allowed) {
        // A state this far below the best has a confidence under 1e-17 of it, lost in the sum.
        const double below = scores[h] - best;
        if (below > -kNegligible) {
            // The best's own is exp(0), exactly 1, without the call.
            confidences[h] = below == 0 ? 1.0 : std::exp(below);
            sum += confidences[h];
        }
    }
    for (std::size_t h : allowed) {
        confidences[h] /= sum;
    }
}

}  // namespace tarnwick::kinds
