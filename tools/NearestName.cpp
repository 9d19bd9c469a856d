// The nearest name to a misspelt word, by the edits between them.
#include "NearestName.h"

#include <algorithm>

namespace tarnwick_tool {

namespace {

// The number of single-character edits (insert, delete, replace, swap two neighbours) from
// one word to the other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The long option of command a misspelt option (with its "=value", if any) most likely meant,
// measured without the dashes, so a word of one dash finds it too ("-delimiter").
std::string NearestOption(const CLI::App& command, const std::string& word) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        const std::vector<std::string>& longNames = option->get_lnames();
        names.insert(names.end(), longNames.begin(), longNames.end());
    }
    if (command.get_parent() == nullptr) {
        names.insert(names.end(), {"quiet", "progress"});
    }
    const std::string option = word.substr(0, word.find('='));
    const std::size_t start = option.find_first_not_of('-');
    if (start == std::string::npos) {
        return {};
    }
    const std::string nearest = Nearest(option.substr(start), names);
    return nearest.empty() ? nearest : "--" + nearest;
}

}  // namespace

std::string Nearest(const std::string& word, const std::vector<std::string>& names) {
    std::string nearest;
    std::size_t best = 3;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        if (distance < best && distance * 3 <= name.size()) {
            best = distance;
            nearest = name;
        }
    }
    return nearest;
}

std::string UnknownOption(const CLI::App& command, const std::string& word) {
    const std::string nearest = NearestOption(command, word);
    return "unknown option: " + word + (nearest.empty() ? "" : ": did you mean " + nearest + "?");
}

}  // namespace tarnwick_tool
