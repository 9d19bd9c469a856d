#include "Commands.h"
#include "Engine.h"
#include "FileArguments.h"

namespace tarnwick_tool {

int RunTrain(const TrainOptions& options) {
    TemporaryFolder folder;
    OutputFile trained(options.trainedFile, folder, "trained");
    // A trained file on standard output leaves it to that file alone.
    LibraryConsole console(ConsoleFor(options.common, trained.ToStandardOutput() ? 2 : 1));
    Engine engine(console);
    if (!engine.IsValid() || !trained.Prepare()) {
        return kExitLibraryFailure;
    }
    const bool done = engine.Train(InputPath(options.definitionFile), InputPath(options.sampleFile),
                                   trained.LibraryPath());
    // A failed run leaves the trained file as far as it got, wherever it goes.
    const bool delivered = trained.Deliver();
    if (!done || !delivered || !FinishStandardOutput(console)) {
        return kExitLibraryFailure;
    }
    return kExitSuccess;
}

}  // namespace tarnwick_tool
