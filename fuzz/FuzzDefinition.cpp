// A definition text from the input through InitializeThruParam, then analyses of strings cut
// from the same input, so that whatever network the text built is also queried.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

namespace {

using tarnwick::fuzz::AnalyzeChecked;
using tarnwick::fuzz::Checked;
using tarnwick::fuzz::Engine;

constexpr std::size_t kLongestResults = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Engine engine;
    if (Checked(InitializeThruParam(engine.Handle(), text.c_str())) != 0) {
        // A failed load leaves a partial network, which must still answer or refuse cleanly.
        AnalyzeChecked(engine.Handle(), "-", 64);
        return 0;
    }
    for (std::size_t length = 0; length <= kLongestResults; ++length) {
        AnalyzeChecked(engine.Handle(), std::string(length, '-'), 64);
        const std::size_t start = size == 0 ? 0 : (length * 7) % size;
        const std::string cut = text.substr(start, std::min(length, size - start));
        AnalyzeChecked(engine.Handle(), cut, 64);
    }
    // The lines of the text, and a capacity too small for any network of two states or more.
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        AnalyzeChecked(engine.Handle(), text.substr(begin, end - begin), 64);
        AnalyzeChecked(engine.Handle(), text.substr(begin, end - begin), 1);
        begin = end + 1;
    }
    return 0;
}
