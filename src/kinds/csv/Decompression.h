// Sources that decompress what another source gives, a block at a time: gzip (zlib), bzip2
// (libbz2), xz (liblzma) and zstd (libzstd). Streams of each that follow one another, as
// concatenated files and parallel compressors write them, are read as one.
#ifndef TARNWICK_KINDS_DECOMPRESSION_H
#define TARNWICK_KINDS_DECOMPRESSION_H

#include <memory>
#include <string>

#include "kinds/csv/CsvSource.h"
#include "kinds/csv/InputForm.h"

namespace tarnwick::kinds::input {

// A source of what compressed decompresses to; name is the file's, for messages: "The gzip
// data of <name> is damaged or cut short". A build without the compression libraries fails
// with "<name> is compressed with gzip, which this build of the kinds library cannot read:
// decompress it first".
std::unique_ptr<csv::Source> Decompressing(Compression compression,
                                           std::unique_ptr<csv::Source> compressed,
                                           const std::string& name);

}  // namespace tarnwick::kinds::input

#endif
