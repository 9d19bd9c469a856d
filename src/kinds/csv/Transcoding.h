// A source of UTF-8 from a source of text in another encoding, through iconv: UTF-16 and
// UTF-32 that a byte order mark names, or any encoding a host names.
#ifndef TARNWICK_KINDS_TRANSCODING_H
#define TARNWICK_KINDS_TRANSCODING_H

#include <memory>
#include <string>

#include "kinds/csv/CsvSource.h"

namespace tarnwick::kinds::input {

// Fails with "Unknown encoding: <encoding>" for a name iconv does not know; the reading fails
// with "Cannot decode <name> as <encoding>: invalid bytes at byte <n>" (n counted from 0 in
// the encoded text) for bytes that encoding does not allow, and so when the text ends inside
// a character.
std::unique_ptr<csv::Source> Transcoding(const std::string& encoding,
                                         std::unique_ptr<csv::Source> encoded,
                                         const std::string& name);

// Whether an encoding's name is UTF-8's, which needs no transcoding: the reader counts the
// fields that are not valid UTF-8 instead of refusing them.
bool IsUtf8(const std::string& encoding);

}  // namespace tarnwick::kinds::input

#endif
