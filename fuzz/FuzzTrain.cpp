// A sample file from the input through Train. An input with a line "%" carries its own
// definition before that line; otherwise a fixed definition is used. A trained engine is then
// asked for a ranking, which must come from the file it wrote.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

namespace {

using tarnwick::fuzz::AnalyzeChecked;
using tarnwick::fuzz::Checked;
using tarnwick::fuzz::Engine;
using tarnwick::fuzz::kFixedDefinition;
using tarnwick::fuzz::ScratchFile;
using tarnwick::fuzz::WriteScratch;

constexpr const char kDefinitionEnd[] = "\n%\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = text.find(kDefinitionEnd);
    const std::string definition =
        split == std::string::npos ? std::string(kFixedDefinition) : text.substr(0, split + 1);
    const std::string samples =
        split == std::string::npos ? text : text.substr(split + sizeof kDefinitionEnd - 1);
    const std::string definitionFile =
        WriteScratch("definition.def", reinterpret_cast<const std::uint8_t*>(definition.data()),
                     definition.size());
    const std::string sampleFile = WriteScratch(
        "samples.txt", reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size());
    const std::string trainedFile = ScratchFile("trained.net");

    Engine engine;
    if (Checked(Train(engine.Handle(), definitionFile.c_str(), sampleFile.c_str(),
                      trainedFile.c_str())) == 0) {
        AnalyzeChecked(engine.Handle(), "yns0", 64);
        AnalyzeChecked(engine.Handle(), "----", 64);
        Engine reloaded;
        Checked(InitializeThruFile(reloaded.Handle(), trainedFile.c_str()));
    }
    return 0;
}
