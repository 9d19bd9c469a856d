/*
 * Classifies the first bytes of an input by magic numbers and leading characters. The functions
 * keep no state and read nothing themselves: each judges only the bytes it is handed, and an empty
 * or kNone result means that nothing was recognised. RefusalOfBinary matches signatures, with zip
 * files told apart in OfZip, and works on undecoded bytes, while RefusalOfText needs UTF-8. UTF-16
 * text passed to it undecoded would be refused for its zero bytes, so the mark that BomOf finds
 * has to be acted on first.
 */
#include "kinds/csv/InputForm.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tarnwick::kinds::input {

namespace {

using namespace std::string_view_literals;

// The size is compared first because substr throws when at lies beyond the end. A head too short
// for the pattern is simply no match: "ustar" at 257 can only be found in a head of 262 bytes or
// more.
bool StartsWith(std::string_view text, std::string_view start, std::size_t at = 0) {
    return text.size() >= at + start.size() && text.substr(at, start.size()) == start;
}

// One signature, expected at offset at. The table's literals carry the sv suffix so that zero
// bytes in them count; as a plain C string, "II*\0" would lose its last byte.
struct Magic {
    std::string_view bytes;
    std::size_t at;
    const char* looksLike;
    const char* advice;
};

constexpr const char* kExport = "export or save it as CSV and profile that";
constexpr const char* kUnpack = "unpack it and profile the CSV file inside";
constexpr const char* kNoData = "give the CSV file of the data instead";

// Formats that begin with bytes no CSV file begins with. Zip files are told apart by what
// their first entry names, below.
const Magic kMagics[] = {
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, 0,
     "an Excel 97-2003 workbook (xls) or another Office document", kExport},
    {"PAR1"sv, 0, "a Parquet file", "convert it to CSV first"},
    {"ARROW1"sv, 0, "an Arrow IPC (Feather) file", "convert it to CSV first"},
    {"Obj\x01"sv, 0, "an Avro file", "convert it to CSV first"},
    {"SQLite format 3\0"sv, 0, "an SQLite database", "export a table of it as CSV"},
    {"ustar"sv, 257, "a tar archive", kUnpack},
    {"7z\xBC\xAF\x27\x1C"sv, 0, "a 7z archive", kUnpack},
    {"Rar!\x1A\x07"sv, 0, "a RAR archive", kUnpack},
    {"\x1F\x9D"sv, 0, "a file compressed by compress (.Z)", "decompress it first"},
    {"\x04\x22\x4D\x18"sv, 0, "an LZ4 file", "decompress it first"},
    {"\x7F"
     "ELF"sv,
     0, "a program or library (ELF)", kNoData},
    {"%PDF-"sv, 0, "a PDF document", "export its tables as CSV"},
    {"\x89PNG\r\n\x1A\n"sv, 0, "a PNG image", kNoData},
    {"\xFF\xD8\xFF"sv, 0, "a JPEG image", kNoData},
    {"GIF87a"sv, 0, "a GIF image", kNoData},
    {"GIF89a"sv, 0, "a GIF image", kNoData},
    {"II*\0"sv, 0, "a TIFF image", kNoData},
    {"MM\0*"sv, 0, "a TIFF image", kNoData},
};

Refusal OfZip(std::string_view head) {
    // The first entry's name follows its 30-byte local header.
    const std::string_view name = head.size() > 30 ? head.substr(30, 64) : std::string_view();
    // The name and the content of the first entry are compared as one run, which matches when that
    // entry is stored uncompressed with no extra field between them. The pattern has 54
    // characters, within the 64 taken above.
    if (StartsWith(name, "mimetypeapplication/vnd.oasis.opendocument.spreadsheet")) {
        return {"an OpenDocument spreadsheet (ods)", kExport};
    }
    // Searches the whole head and not just the first entry, since the folder that tells the format
    // may first appear in a later entry's name.
    const auto holds = [&](std::string_view part) {
        return head.find(part) != std::string_view::npos;
    };
    if (holds("xl/")) {
        return {"an Excel workbook (xlsx)", kExport};
    }
    if (holds("word/")) {
        return {"a Word document (docx)", kNoData};
    }
    return {"a zip archive", kUnpack};
}

// Gives an empty view for text that is all blanks, so callers test for empty before they look at
// the first character.
std::string_view WithoutBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// A case-insensitive start, for markup.
bool StartsWithWord(std::string_view text, std::string_view word) {
    // Only text is lowered, so word must be given in lower case. The size test comes first because
    // std::equal reads word.size() characters of text.
    return text.size() >= word.size() &&
           std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
               // The cast matters for bytes of 0x80 and above: tolower is undefined for a negative
               // char.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

const char* CompressionName(Compression compression) {
    switch (compression) {
        case Compression::kGzip:
            return "gzip";
        case Compression::kBzip2:
            return "bzip2";
        case Compression::kXz:
            return "xz";
        case Compression::kZstd:
            return "zstd";
        case Compression::kNone:
            break;
    }
    return "";
}

Compression CompressionOf(std::string_view head) {
    if (StartsWith(head, "\x1F\x8B"sv)) {
        return Compression::kGzip;
    }
    // "BZh", the block size, then the magic of a block or of the end of an empty stream: a
    // text that merely begins with "BZh9" is no bzip2 stream.
    if (head.size() >= 10 && StartsWith(head, "BZh") && head[3] >= '1' && head[3] <= '9' &&
        (head.substr(4, 6) == "\x31\x41\x59\x26\x53\x59"sv ||
         head.substr(4, 6) == "\x17\x72\x45\x38\x50\x90"sv)) {
        return Compression::kBzip2;
    }
    // The literal is in two pieces because a hex escape takes every hex digit that follows:
    // "\xFD7" would be read as one escape.
    if (StartsWith(head,
                   "\xFD"
                   "7zXZ\0"sv)) {
        return Compression::kXz;
    }
    if (StartsWith(head, "\x28\xB5\x2F\xFD"sv)) {
        return Compression::kZstd;
    }
    return Compression::kNone;
}

Bom BomOf(std::string_view head) {
    // UTF-32LE's mark begins with UTF-16LE's: the longer one first.
    if (StartsWith(head, "\xFF\xFE\0\0"sv)) {
        return {"UTF-32LE", 4};
    }
    if (StartsWith(head, "\0\0\xFE\xFF"sv)) {
        return {"UTF-32BE", 4};
    }
    // Reached only when the four-byte marks have failed: FF FE 41 00 is UTF-16LE with a mark of 2
    // bytes, and FF FE 00 00 has already been taken as UTF-32LE.
    if (StartsWith(head, "\xFF\xFE"sv)) {
        return {"UTF-16LE", 2};
    }
    if (StartsWith(head, "\xFE\xFF"sv)) {
        return {"UTF-16BE", 2};
    }
    return {};
}

Refusal RefusalOfBinary(std::string_view head) {
    // An archive with entries begins with a local header (03 04), an empty one with its end record
    // (05 06).
    if (StartsWith(head, "PK\x03\x04"sv) || StartsWith(head, "PK\x05\x06"sv)) {
        return OfZip(head);
    }
    for (const Magic& magic : kMagics) {
        if (StartsWith(head, magic.bytes, magic.at)) {
            return {magic.looksLike, magic.advice};
        }
    }
    // RIFF is a container for several formats, with a size in bytes 4 to 7, so the form at byte 8
    // has to match too. This needs two matches, which a row of kMagics cannot express.
    if (StartsWith(head, "RIFF") && StartsWith(head, "WEBP", 8)) {
        return {"a WebP image", kNoData};
    }
    return {};
}

Refusal RefusalOfText(std::string_view text) {
    const std::string_view start = WithoutBlanks(text);
    if (!start.empty() && start[0] == '{') {
        const std::string_view next = WithoutBlanks(start.substr(1));
        // A brace alone is not enough: a header such as {id},name passes as text, while {"id": 1},
        // {} and a brace with nothing after it are taken as JSON.
        if (next.empty() || next[0] == '"' || next[0] == '}') {
            return {"JSON", "convert it to CSV first, one object a row"};
        }
    }
    if (!start.empty() && start[0] == '[') {
        const std::string_view next = WithoutBlanks(start.substr(1));
        // The same caution for a bracket: [{, [[, [" and [] are JSON, but a header such as
        // [id],[name] is not refused.
        if (next.empty() || std::strchr("{[\"]", next[0]) != nullptr) {
            return {"JSON", "convert it to CSV first, one object a row"};
        }
    }
    if (StartsWithWord(start, "<?xml")) {
        return {"an XML document", "convert it to CSV first"};
    }
    if (StartsWithWord(start, "<!doctype html") || StartsWithWord(start, "<html")) {
        return {"an HTML page", "save its table as CSV"};
    }
    // Searched in the whole text and not only at its start, and last, so that a more specific
    // answer above wins.
    if (text.find('\0') != std::string_view::npos) {
        return {"binary data (it holds zero bytes)",
                "if it is text in UTF-16 or UTF-32 without a byte order mark, name its "
                "encoding (such as UTF-16LE)"};
    }
    return {};
}

std::size_t FieldsOfFirstRecord(std::string_view text, char delimiter) {
    // Starts at one because n delimiters separate n + 1 fields; empty text therefore counts as one
    // field.
    std::size_t fields = 1;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            // A doubled quote inside a quoted field flips the state twice and so leaves it as it
            // was. With a comma as delimiter, a,"b,c",d gives 3: the comma between the quotes is
            // not counted, and a line break there does not end the record.
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            break;
        } else if (!quoted && c == delimiter) {
            ++fields;
        }
    }
    return fields;
}

}  // namespace tarnwick::kinds::input
