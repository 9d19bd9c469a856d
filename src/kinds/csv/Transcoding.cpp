/*
 * Converts encoded text to UTF-8 as it is pulled, by wrapping one csv::Source in another. Fill
 * asks Read for encoded bytes, which arrive in m_block from the wrapped source, and iconv writes
 * straight into the caller's buffer. Bytes not yet converted stay in the block between calls. A
 * character cut at the block's end goes through Keep and is completed by the next Read; bytes that
 * cannot be converted end in Invalid, which throws.
 */
#include "kinds/csv/Transcoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tarnwick::kinds::input {

namespace {

constexpr std::size_t kEncodedBlock = std::size_t{1} << 18;

class Transcoder : public csv::Source {
  public:
    Transcoder(const std::string& encoding, std::unique_ptr<csv::Source> encoded,
               const std::string& name)
        : m_encoded(std::move(encoded)),
          m_encoding(encoding),
          m_name(name),
          m_block(kEncodedBlock),
          m_converter(iconv_open("UTF-8", encoding.c_str())) {
        // Throwing here skips the destructor, so iconv_close is never given the failed handle.
        if (m_converter == reinterpret_cast<iconv_t>(-1)) {
            throw CsvError("Unknown encoding: " + encoding);
        }
    }
    ~Transcoder() override { iconv_close(m_converter); }
    // A copy would close the same converter twice.
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;

    std::size_t Fill(char* into, std::size_t room) override {
        char* out = into;
        std::size_t outLeft = room;
        // A character of UTF-8 is at most 4 bytes: stop short of a room too small for one.
        while (out == into && outLeft >= 4) {
            // The loop comes back here while nothing has been written, as when the block held only
            // part of a character, because a result of 0 stands for the end of the text.
            if (!Read()) {
                return 0;
            }
            char* in = m_block.data() + m_at;
            std::size_t inLeft = m_end - m_at;
            // Advances in and out and lowers both counts, even when it fails. A full output buffer
            // needs no handling below: the unread input stays at m_at for the next call.
            const std::size_t result = iconv(m_converter, &in, &inLeft, &out, &outLeft);
            const std::size_t used = static_cast<std::size_t>(in - (m_block.data() + m_at));
            m_at += used;
            m_offset += used;
            if (result == static_cast<std::size_t>(-1) && errno == EILSEQ) {
                Invalid();
            }
            // The input stops inside a character; those before it are already written.
            if (result == static_cast<std::size_t>(-1) && errno == EINVAL) {
                Keep();
            }
        }
        return static_cast<std::size_t>(out - into);
    }

  private:
    // Makes encoded bytes available; false at their end.
    bool Read() {
        if (m_at < m_end && !m_partial) {
            return true;
        }
        if (m_at == m_end) {
            m_at = m_end = 0;
        }
        // Reads in behind any kept bytes. Once the source has given 0 it is not asked again.
        const std::size_t got =
            m_ended ? 0 : m_encoded->Fill(m_block.data() + m_end, m_block.size() - m_end);
        m_ended = got == 0;
        m_partial = false;
        if (got == 0) {
            // The text ends inside a character.
            if (m_at < m_end) {
                Invalid();
            }
            return false;
        }
        m_end += got;
        return true;
    }

    // The rest of a character cut by the end of the block: moved to the front, to be
    // completed by the next read.
    void Keep() {
        // For UTF-16LE bytes 61 00 62 00 63, four are converted and the 63 moves to index 0, so
        // the next read fills from index 1. memmove allows the two ranges to overlap. m_offset
        // stays at 4, as nothing more was consumed.
        std::memmove(m_block.data(), m_block.data() + m_at, m_end - m_at);
        m_end -= m_at;
        m_at = 0;
        m_partial = true;
    }

    [[noreturn]] void Invalid() const {
        throw CsvError("Cannot decode " + m_name + " as " + m_encoding +
                       ": invalid bytes at byte " + std::to_string(m_offset));
    }

    std::unique_ptr<csv::Source> m_encoded;
    std::string m_encoding;
    std::string m_name;
    std::vector<char> m_block;
    // The bytes from m_at up to m_end are read but not yet converted.
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    bool m_ended = false;
    // True when those bytes are only the start of a character, so that Read must fetch more before
    // iconv is tried again.
    bool m_partial = false;
    // Counts consumed bytes over the whole encoded text, unlike m_at, which restarts with the
    // block.
    std::uint64_t m_offset = 0;
    iconv_t m_converter;
};

}  // namespace

std::unique_ptr<csv::Source> Transcoding(const std::string& encoding,
                                         std::unique_ptr<csv::Source> encoded,
                                         const std::string& name) {
    return std::make_unique<Transcoder>(encoding, std::move(encoded), name);
}

// Ignores case, hyphens and underscores: "UTF-8", "utf_8" and "Utf8" match. An empty name does
// not.
bool IsUtf8(const std::string& encoding) {
    std::string plain;
    for (const char c : encoding) {
        if (c != '-' && c != '_') {
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return plain == "utf8";
}

}  // namespace tarnwick::kinds::input
