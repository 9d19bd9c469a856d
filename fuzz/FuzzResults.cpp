// Test-result strings from the input, one per line, analysed against a fixed network with
// capacities that are sometimes too small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"

namespace {

using tarnwick::fuzz::AnalyzeChecked;
using tarnwick::fuzz::Checked;
using tarnwick::fuzz::Engine;
using tarnwick::fuzz::kFixedNetwork;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // One engine serves every input, as in a long-running host; its caches carry over.
    static Engine engine;
    static const bool loaded = Checked(InitializeThruParam(engine.Handle(), kFixedNetwork)) == 0;
    if (!loaded) {
        std::abort();
    }
    std::size_t begin = 0;
    int line = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Every fourth line asks with room for only two of the three states.
        AnalyzeChecked(engine.Handle(), text.substr(begin, end - begin), ++line % 4 == 0 ? 2 : 3);
        begin = end + 1;
    }
    return 0;
}
