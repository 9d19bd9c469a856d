// The version order of two texts: runs of digits by their number, other runs by their bytes.
#include "kinds/base/Text.h"
#include "kinds/checks/ValueReadings.h"

namespace tarnwick::kinds {

int CompareVersions(std::string_view a, std::string_view b) {
    // The 'v' goes only when a digit follows, so "v1.2" equals "1.2" while "vista" and a lone "v"
    // keep theirs.
    const auto withoutV = [](std::string_view text) {
        return text.size() > 1 && (text[0] == 'v' || text[0] == 'V') && IsDigit(text[1])
                   ? text.substr(1)
                   : text;
    };
    a = withoutV(a);
    b = withoutV(b);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digits = IsDigit(a[i]);
        // Where one text has a digit and the other has not, the digit comes later: "1.2" sorts
        // after "1.x".
        if (digits != IsDigit(b[j])) {
            return digits ? 1 : -1;
        }
        std::size_t endA = i;
        std::size_t endB = j;
        while (endA < a.size() && IsDigit(a[endA]) == digits) {
            ++endA;
        }
        while (endB < b.size() && IsDigit(b[endB]) == digits) {
            ++endB;
        }
        std::string_view runA = a.substr(i, endA - i);
        std::string_view runB = b.substr(j, endB - j);
        if (digits) {
            // Without leading zeros, the longer run of digits is the greater number, and equal
            // lengths compare by bytes. Nothing is converted, so no run is too long: "007" becomes
            // "7" and comes before "10". The last digit stays, so "0" and "000" are equal.
            while (runA.size() > 1 && runA[0] == '0') {
                runA.remove_prefix(1);
            }
            while (runB.size() > 1 && runB[0] == '0') {
                runB.remove_prefix(1);
            }
            if (runA.size() != runB.size()) {
                return runA.size() < runB.size() ? -1 : 1;
            }
        }
        const int order = runA.compare(runB);
        if (order != 0) {
            return order;
        }
        i = endA;
        j = endB;
    }
    // All shared runs were equal, so the text with something left comes later: "1.2" before
    // "1.2.1".
    return (i < a.size()) - (j < b.size());
}

}  // namespace tarnwick::kinds
