// The chance that a code of a list's shape is in the list, recomputed here from the shipped
// list files themselves: the share of the shape's space (26 letters or 10 digits a place, case
// folded) that the list's entries of that shape cover.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kinds/column/ColumnJudgement.h"
#include "kinds/model/KindLists.h"

namespace {

using tarnwick::kinds::ColumnJudgement;
using tarnwick::kinds::KindLists;

std::string ShapeOf(const std::string& value) {
    std::string shape;
    for (char c : value) {
        shape += std::isalpha(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128
                     ? 'a'
                 : std::isdigit(static_cast<unsigned char>(c)) ? '9'
                                                               : c;
    }
    return shape;
}

TEST(ListChanceTest, IsTheShareOfTheShapesSpaceThatTheListCovers) {
    const std::string folder = TARNWICK_KINDS_MODEL_LISTS;
    // Expected figures of the shapes that matter, written down from the lists' sizes.
    const std::map<std::string, std::pair<std::string, double>> about = {
        {"language-alpha3", {"aaa", 0.45}}, {"country-alpha2", {"aa", 0.37}},
        {"country-alpha3", {"aaa", 0.014}}, {"currency-codes", {"aaa", 0.01}},
        {"language-alpha2", {"aa", 0.27}},  {"country-numeric", {"999", 0.249}}};
    for (const auto& [name, expected] : about) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name + ".txt";
        KindLists lists;
        const int list = lists.AddFile(name, path);
        std::ifstream file(path);
        std::set<std::string> folded;
        std::map<std::string, double> counts;
        for (std::string line; std::getline(file, line);) {
            std::string key;
            for (char c : line) {
                key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (!key.empty() && key.size() <= KindLists::kShortEntry && folded.insert(key).second) {
                counts[ShapeOf(key)] += 1;
            }
        }
        ASSERT_FALSE(counts.empty());
        for (const auto& [shape, count] : counts) {
            double space = 1;
            for (char c : shape) {
                space *= c == 'a' ? 26 : c == '9' ? 10 : 1;
            }
            EXPECT_DOUBLE_EQ(
                ColumnJudgement::ChanceOf(lists.ShapesOf(list), KindLists::ShapeKey(shape)),
                std::min(1.0, count / space))
                << shape;
        }
        EXPECT_NEAR(
            ColumnJudgement::ChanceOf(lists.ShapesOf(list), KindLists::ShapeKey(expected.first)),
            expected.second, 0.01);
        EXPECT_EQ(ColumnJudgement::ChanceOf(lists.ShapesOf(list), KindLists::ShapeKey("a9a9a9")),
                  0.0);
    }
}

// Codes a table makes by shortening words (And for Andromeda) are entries of a list of codes
// far more often than letters drawn at random: the chance of a code of three or four letters is
// the larger of its share of the space and the share of the words' first letters the list
// holds.
TEST(ListChanceTest, OfLettersIsAtLeastTheShareOfWordsShortenedThatTheListHolds) {
    const std::string folder = TARNWICK_KINDS_MODEL_LISTS;
    const std::map<std::string, std::pair<std::string, double>> about = {
        {"language-alpha3", {"aaa", 0.73}}, {"currency-codes", {"aaa", 0.018}}};
    std::ifstream wordsFile(folder + "/words.txt");
    std::vector<std::string> words;
    for (std::string line; std::getline(wordsFile, line);) {
        words.push_back(line);
    }
    ASSERT_GT(words.size(), 10000u);
    for (const auto& [name, expected] : about) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name + ".txt";
        KindLists lists;
        const int list = lists.AddFile(name, path);
        std::set<std::string> entries;
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            for (char& c : line) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            entries.insert(line);
        }
        const std::size_t letters = expected.first.size();
        std::set<std::string> shortened;
        for (const std::string& word : words) {
            bool plain = word.size() > letters;
            for (char c : word) {
                plain = plain && static_cast<unsigned char>(c) < 128 &&
                        std::isalpha(static_cast<unsigned char>(c));
            }
            if (plain) {
                std::string key = word.substr(0, letters);
                for (char& c : key) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                shortened.insert(key);
            }
        }
        double held = 0;
        for (const std::string& key : shortened) {
            held += entries.count(key) != 0 ? 1 : 0;
        }
        std::string bytes;
        for (const std::string& word : words) {
            bytes += word + "\n";
        }
        lists.CountAbbreviations(bytes);
        const KindLists::Shapes& shapes = lists.ShapesOf(list);
        EXPECT_DOUBLE_EQ(shapes.abbreviations[letters],
                         held / static_cast<double>(shortened.size()));
        const double chance =
            ColumnJudgement::ChanceOf(shapes, KindLists::ShapeKey(expected.first));
        EXPECT_NEAR(chance, expected.second, 0.01);
        EXPECT_GE(chance, shapes.abbreviations[letters]);
    }
}

}  // namespace
