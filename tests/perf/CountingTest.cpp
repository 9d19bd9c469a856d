// Sample counting goes through references to the counts, taken when the count table is
// prepared; it must count exactly what the keyed lookups count, and give way to them, with
// their messages, whenever the table or the network has changed since.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "NetworkGenerator.h"
#include "classifier/FieldClassifier.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

using tarnwick::FieldClassifier;
using tarnwick::String;
using tarnwick::TrapException;
using tarnwick::bench::NetworkGenerator;
using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

// The counts a tests line adds, by the counting rules: per hypothesis letter, its condition,
// and for every observed result its conditional key and its observation key.
void CountByKeys(std::map<std::string, int>& counts, const std::string& letters,
                 const std::string& results) {
    for (const char letter : letters) {
        const std::string condition = std::string("H=") + letter;
        ++counts[condition];
        // The position in the string picks the test, so dots must be gone by now. Results 1-2 for
        // letter A raise H=A, then T1=1|H=A and H=A,T1!=-, then T3=2|H=A and H=A,T3!=-; the dash
        // raises nothing for T2.
        for (std::size_t t = 0; t < results.size(); ++t) {
            if (results[t] != '-') {
                const std::string tag = "T" + std::to_string(t + 1);
                ++counts[tag + "=" + results[t] + "|" + condition];
                ++counts[condition + "," + tag + "!=-"];
            }
        }
    }
}

std::string CountFailure(FieldClassifier& engine, const char* hypothesis, const char* results) {
    std::string message;
    // The trap is caught inside Capture, which keeps its console text out of the test's output. An
    // empty return means that the sample was accepted.
    Capture([&] {
        try {
            engine.AddSample(hypothesis, results);
        } catch (const TrapException& trap) {
            message = trap.GetMessage();
        }
    });
    return message;
}

int CountOf(FieldClassifier& engine, const char* key) {
    return engine.CountTable().Get(key).m_value;
}

TEST(FastCounting, CountsWhatTheKeyedLookupsCount) {
    NetworkGenerator network(3, 5, 3, 7);
    TempDir folder;
    const std::string samples = folder.Path("samples.txt");
    network.WriteTestsFile(samples, 500);
    FieldClassifier engine;
    // Counting needs only the states, so the declarations without probabilities are enough.
    engine.Network().Load(String(network.Declarations()));
    engine.PrepareCountTable();

    std::vector<std::string> lines;
    std::string content = TempDir::Read(samples);
    for (std::size_t end; (end = content.find('\n')) != std::string::npos;) {
        lines.push_back(content.substr(0, end));
        content.erase(0, end + 1);
    }
    // Two letters and dotted results count like separate, undotted samples.
    lines.push_back(";TESTS\tCA\t1.0.-.2.2");
    std::map<std::string, int> expected;
    int listsDone = 0;
    for (const std::string& line : lines) {
        engine.ProcessSampleLine(String(line), listsDone);
        // The tag ;TESTS and its tab take 7 characters, so the letters start at 7 and end at the
        // second tab. For the line added above, that tab is at 9: the letters are CA and the
        // results, without dots, 10-22.
        const std::size_t second = line.find('\t', 7);
        std::string results = line.substr(second + 1);
        results.erase(std::remove(results.begin(), results.end(), '.'), results.end());
        CountByKeys(expected, line.substr(7, second - 7), results);
    }
    // The 500 generated lines hold one letter each, and the added line counts as two samples, one
    // for C and one for A.
    EXPECT_EQ(502, engine.SampleCount());
    const auto keys = engine.CountTable().GetKeys();
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        const std::string& key = keys->At(k).Std();
        // A key that no line raised is created in expected with the value 0, so the table must
        // hold 0 there too.
        EXPECT_EQ(expected[key], engine.CountTable().Get(key).m_value) << key;
    }
}

TEST(FastCounting, AFailingSampleKeepsTheCountsRaisedBeforeIt) {
    NetworkGenerator network(2, 3, 2, 8);
    FieldClassifier engine;
    engine.Network().Load(String(network.Declarations()));
    engine.PrepareCountTable();
    // T1=1 is counted, then T2 has no state 7 and the sample stops there. What was raised before
    // the fault stays, and nothing after it is touched.
    EXPECT_EQ("Hashtable cannot find key: T2=7|H=A", CountFailure(engine, "A", "170"));
    EXPECT_EQ(1, CountOf(engine, "H=A"));
    EXPECT_EQ(1, CountOf(engine, "T1=1|H=A"));
    EXPECT_EQ(1, CountOf(engine, "H=A,T1!=-"));
    // The conditional key is raised before the observation key, so T2's failure leaves its
    // observation count at 0.
    EXPECT_EQ(0, CountOf(engine, "H=A,T2!=-"));
    EXPECT_EQ(0, CountOf(engine, "T3=0|H=A"));
    // The sample is counted only once all its results are.
    EXPECT_EQ(0, engine.SampleCount());
}

TEST(FastCounting, ATableChangedAfterPreparingIsCountedByKeys) {
    NetworkGenerator network(2, 3, 2, 9);
    FieldClassifier engine;
    engine.Network().Load(String(network.Declarations()));
    engine.PrepareCountTable();
    // This drops the counts that the prepared references stand for. Counting must notice and look
    // up the keys, which fails on the first one.
    engine.CountTable().RemoveAll();
    EXPECT_EQ("Hashtable cannot find key: H=A", CountFailure(engine, "A", "101"));
    // With this one key back, the failure moves on to the next, and the new entry receives the
    // count.
    engine.CountTable().Add("H=A", 0);
    EXPECT_EQ("Hashtable cannot find key: T1=1|H=A", CountFailure(engine, "A", "101"));
    EXPECT_EQ(1, CountOf(engine, "H=A"));
}

TEST(FastCounting, ANetworkLoadedAfterPreparingIsCountedByKeys) {
    NetworkGenerator network(2, 3, 2, 10);
    FieldClassifier engine;
    engine.Network().Load(String(network.Declarations()));
    engine.PrepareCountTable();
    // The new network also has the states A and B and three tests that accept 101, so neither
    // length nor letters give the change away. Only the tags differ, and references kept from
    // before would go on raising T1 without a word.
    engine.Network().Load(
        "H = \"Kind\" A, B\nU1 = \"Other\" 0, 1\nU2 = \"Other\" 0, 1\n"
        "U3 = \"Other\" 0, 1\n");
    EXPECT_EQ("Hashtable cannot find key: U1=1|H=A", CountFailure(engine, "A", "101"));
    EXPECT_EQ(1, CountOf(engine, "H=A"));
    EXPECT_EQ(0, CountOf(engine, "T1=1|H=A"));
}

}  // namespace
