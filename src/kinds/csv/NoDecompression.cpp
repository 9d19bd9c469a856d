// Decompressing in a build without the compression libraries (TARNWICK_BUILD_COMPRESSION off):
// compressed input is refused, saying what the build lacks.
#include "kinds/csv/Decompression.h"

namespace tarnwick::kinds::input {

std::unique_ptr<csv::Source> Decompressing(Compression compression,
                                           std::unique_ptr<csv::Source> compressed,
                                           const std::string& name) {
    if (compression == Compression::kNone) {
        return compressed;
    }
    throw CsvError(name + " is compressed with " + CompressionName(compression) +
                   ", which this build of the kinds library cannot read: decompress it first");
}

}  // namespace tarnwick::kinds::input
