// A test file from the input evaluated through AnalyzeFile against a fixed network.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"

namespace {

using tarnwick::fuzz::Checked;
using tarnwick::fuzz::Engine;
using tarnwick::fuzz::kFixedNetwork;
using tarnwick::fuzz::ScratchFile;
using tarnwick::fuzz::WriteScratch;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string testFile = WriteScratch("test.tests", data, size);
    const std::string resultFile = ScratchFile("result.txt");
    // One engine serves every input, as in a long-running host; its caches carry over.
    static Engine engine;
    static const bool loaded = Checked(InitializeThruParam(engine.Handle(), kFixedNetwork)) == 0;
    if (!loaded) {
        std::abort();
    }
    Checked(AnalyzeFile(engine.Handle(), testFile.c_str(), resultFile.c_str()));
    return 0;
}
