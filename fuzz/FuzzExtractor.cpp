// The kinds extractor on arbitrary values: every value gives one state of each test, and the
// state is one of that test's states. Small lists stand in for the shipped ones, so that the
// membership tests, the host-name suffixes and the MAC vendors are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/model/Extractor.h"
#include "kinds/model/KindLists.h"

namespace {

const tarnwick::kinds::KindLists& Lists() {
    static const tarnwick::kinds::KindLists lists = [] {
        tarnwick::kinds::KindLists made;
        const std::vector<std::pair<std::string, std::vector<std::string>>> small = {
            {"country-names", {"Germany", "Korea, Republic of"}},
            {"country-alpha2", {"DE", "US"}},
            {"country-alpha3", {"DEU"}},
            {"country-numeric", {"276"}},
            {"subdivision-codes", {"US-CA"}},
            {"currency-codes", {"EUR"}},
            {"language-alpha2", {"de"}},
            {"language-alpha3", {"deu"}},
            {"script-codes", {"Latn"}},
            {"time-zones", {"Europe/Berlin"}},
            {"media-types", {"text/plain"}},
            {"public-suffixes", {"com", "co.uk", "*.ck"}},
            {"mac-prefixes", {"001A2B"}},
            {"cities", {"Paris", "New York"}},
            {"given-names", {"anna"}},
            {"family-names", {"smith"}},
            {"words", {"the", "quick"}},
            {"branch", {"Harbourside"}},
        };
        for (const auto& [name, values] : small) {
            made.Add(name, values);
        }
        return made;
    }();
    return lists;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tarnwick::kinds::Extractor extractor(Lists());
    std::string results;
    extractor.Extract(std::string_view(reinterpret_cast<const char*>(data), size), results);
    const std::vector<tarnwick::kinds::Extractor::Test>& tests = extractor.Tests();
    if (results.size() != tests.size()) {
        std::abort();
    }
    for (std::size_t t = 0; t < tests.size(); ++t) {
        if (tests[t].states.find(results[t]) == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
