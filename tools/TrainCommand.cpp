#include "Commands.h"
#include "Engine.h"

namespace tarnwick_tool {

int RunTrain(const TrainOptions& options) {
    Engine engine;
    if (!engine.IsValid() ||
        !engine.Train(options.definitionFile, options.sampleFile, options.trainedFile)) {
        return kExitLibraryFailure;
    }
    return kExitSuccess;
}

}  // namespace tarnwick_tool
