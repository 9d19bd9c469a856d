/*
 * Wraps a compressed source in a decoder that gives out the decompressed bytes through the same
 * Fill interface, so that layers can be stacked. Decoder::Fill refills one shared block when it is
 * used up and calls the format's Step until that makes bytes or finishes the last stream. Each
 * Step hands the unread part of the block to its library and moves m_at past what was taken.
 * m_ended says that the compressed input has run out, m_finished that the output has; input that
 * runs out inside a stream is an error, not an end.
 */
#include "kinds/csv/Decompression.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <vector>

namespace tarnwick::kinds::input {

namespace {

// 256 KiB, so Left() fits the 32-bit counts of zlib and bzip2.
constexpr std::size_t kCompressedBlock = std::size_t{1} << 18;
// xz's decoder takes what the stream's header asks for; the largest presets need 65 MiB, and a
// damaged or hostile header must not take the machine's memory.
constexpr std::uint64_t kXzMemory = std::uint64_t{512} << 20;

// What the four decoders share: the compressed bytes read ahead, and the error of data that
// ends in the middle of a stream or breaks its format.
class Decoder : public csv::Source {
  public:
    Decoder(std::unique_ptr<csv::Source> compressed, Compression compression,
            const std::string& name)
        : m_compressed(std::move(compressed)),
          m_compression(compression),
          m_name(name),
          m_block(kCompressedBlock) {}

    std::size_t Fill(char* into, std::size_t room) override {
        std::size_t made = 0;
        // Callers take 0 as the end, but a step may use up input and make nothing, as when it has
        // met only part of a header, so the loop goes on.
        while (made == 0 && !m_finished) {
            // A refill overwrites the block from its start, so it waits until every byte is taken.
            // Once the source has given 0 it is not asked again, and Step decides whether that is
            // a proper end.
            if (m_at == m_end && !m_ended) {
                m_at = 0;
                m_end = m_compressed->Fill(m_block.data(), m_block.size());
                m_ended = m_end == 0;
            }
            made = Step(into, room);
        }
        return made;
    }

  protected:
    // Decodes some of the bytes [m_at, m_end) into into; sets m_finished at the end of the
    // last stream. Returns the bytes made, which may be 0 while more input is needed.
    virtual std::size_t Step(char* into, std::size_t room) = 0;

    [[noreturn]] void Damaged() const {
        throw CsvError(std::string("The ") + CompressionName(m_compression) + " data of " + m_name +
                       " is damaged or cut short");
    }

    unsigned char* Next() { return reinterpret_cast<unsigned char*>(m_block.data()) + m_at; }
    std::size_t Left() const { return m_end - m_at; }
    // Whether more compressed bytes follow the end of a stream: another stream.
    bool MoreFollows() {
        // A stream may end exactly where the block does, so the next block is read before
        // answering. That changes m_end, so a step must set m_at from its library's count first.
        if (m_at == m_end && !m_ended) {
            m_at = 0;
            m_end = m_compressed->Fill(m_block.data(), m_block.size());
            m_ended = m_end == 0;
        }
        return m_at < m_end;
    }

    std::size_t m_at = 0;
    std::size_t m_end = 0;
    bool m_ended = false;
    bool m_finished = false;

    const std::string& Name() const { return m_name; }

  private:
    std::unique_ptr<csv::Source> m_compressed;
    Compression m_compression;
    std::string m_name;
    std::vector<char> m_block;
};

class Gzip : public Decoder {
  public:
    Gzip(std::unique_ptr<csv::Source> compressed, const std::string& name)
        : Decoder(std::move(compressed), Compression::kGzip, name) {
        // 16 + the largest window: gzip's header and trailer, not zlib's.
        if (inflateInit2(&m_stream, 16 + MAX_WBITS) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Gzip() override { inflateEnd(&m_stream); }

  private:
    std::size_t Step(char* into, std::size_t room) override {
        // Only Z_STREAM_END can finish this decoder, so having no input here means a stream is
        // still open.
        if (Left() == 0 && m_ended) {
            Damaged();
        }
        m_stream.next_in = Next();
        m_stream.avail_in = static_cast<uInt>(Left());
        m_stream.next_out = reinterpret_cast<Bytef*>(into);
        // avail_out is a 32-bit count: a room of 5 GiB is offered as 1 GiB, and later calls bring
        // the rest.
        m_stream.avail_out = static_cast<uInt>(std::min<std::size_t>(room, 1U << 30));
        const int status = inflate(&m_stream, Z_NO_FLUSH);
        // With m_end at 1000 and 200 bytes not taken, m_at becomes 800, where the next step goes
        // on.
        m_at = m_end - m_stream.avail_in;
        const std::size_t made =
            static_cast<std::size_t>(reinterpret_cast<char*>(m_stream.next_out) - into);
        // Z_BUF_ERROR below only says that no progress was possible with this input and room, so
        // it is not taken as damage.
        if (status == Z_STREAM_END) {
            m_finished = !MoreFollows();
            // The reset keeps the allocated state and the gzip setting for the stream that
            // follows.
            if (!m_finished) {
                inflateReset(&m_stream);
            }
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            Damaged();
        }
        return made;
    }

    z_stream m_stream{};
};

class Bzip2 : public Decoder {
  public:
    Bzip2(std::unique_ptr<csv::Source> compressed, const std::string& name)
        : Decoder(std::move(compressed), Compression::kBzip2, name) {
        Start();
    }
    ~Bzip2() override { BZ2_bzDecompressEnd(&m_stream); }

  private:
    void Start() {
        // Null allocator fields make bzip2 use its default malloc and free.
        m_stream = bz_stream{};
        if (BZ2_bzDecompressInit(&m_stream, 0, 0) != BZ_OK) {
            throw std::bad_alloc();
        }
    }

    std::size_t Step(char* into, std::size_t room) override {
        if (Left() == 0 && m_ended) {
            Damaged();
        }
        m_stream.next_in = reinterpret_cast<char*>(Next());
        m_stream.avail_in = static_cast<unsigned>(Left());
        m_stream.next_out = into;
        m_stream.avail_out = static_cast<unsigned>(std::min<std::size_t>(room, 1U << 30));
        const int status = BZ2_bzDecompress(&m_stream);
        m_at = m_end - m_stream.avail_in;
        const std::size_t made = static_cast<std::size_t>(m_stream.next_out - into);
        if (status == BZ_STREAM_END) {
            m_finished = !MoreFollows();
            if (!m_finished) {
                // The finished state is freed before Start clears the only pointer to it; the
                // other order would leak it.
                BZ2_bzDecompressEnd(&m_stream);
                Start();
            }
        } else if (status != BZ_OK) {
            Damaged();
        }
        return made;
    }

    bz_stream m_stream{};
};

class Xz : public Decoder {
  public:
    Xz(std::unique_ptr<csv::Source> compressed, const std::string& name)
        : Decoder(std::move(compressed), Compression::kXz, name) {
        // LZMA_CONCATENATED makes liblzma go on to following streams itself, so Step needs no
        // MoreFollows. It reports LZMA_STREAM_END only once LZMA_FINISH has told it that no input
        // is left.
        if (lzma_stream_decoder(&m_stream, kXzMemory, LZMA_CONCATENATED) != LZMA_OK) {
            throw std::bad_alloc();
        }
    }
    ~Xz() override { lzma_end(&m_stream); }

  private:
    std::size_t Step(char* into, std::size_t room) override {
        m_stream.next_in = Next();
        m_stream.avail_in = Left();
        m_stream.next_out = reinterpret_cast<std::uint8_t*>(into);
        m_stream.avail_out = room;
        const lzma_ret status = lzma_code(&m_stream, m_ended ? LZMA_FINISH : LZMA_RUN);
        m_at = m_end - m_stream.avail_in;
        const std::size_t made =
            static_cast<std::size_t>(reinterpret_cast<char*>(m_stream.next_out) - into);
        // liblzma may answer LZMA_OK the first time it makes no progress, so the last test below
        // also takes an ended input that yields nothing as cut short.
        if (status == LZMA_STREAM_END) {
            m_finished = true;
        } else if (status == LZMA_MEMLIMIT_ERROR) {
            throw CsvError("The xz data of " + Name() + " needs more than " +
                           std::to_string(kXzMemory >> 20) + " MiB to decompress");
        } else if (status != LZMA_OK || (m_ended && made == 0 && Left() == 0)) {
            Damaged();
        }
        return made;
    }

    lzma_stream m_stream = LZMA_STREAM_INIT;
};

class Zstd : public Decoder {
  public:
    Zstd(std::unique_ptr<csv::Source> compressed, const std::string& name)
        : Decoder(std::move(compressed), Compression::kZstd, name), m_stream(ZSTD_createDStream()) {
        if (m_stream == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~Zstd() override { ZSTD_freeDStream(m_stream); }

  private:
    std::size_t Step(char* into, std::size_t room) override {
        if (Left() == 0 && m_ended) {
            // Frames follow one another; the input may end only between two.
            if (m_inFrame) {
                Damaged();
            }
            m_finished = true;
            return 0;
        }
        ZSTD_inBuffer in{Next(), Left(), 0};
        ZSTD_outBuffer out{into, room, 0};
        const std::size_t status = ZSTD_decompressStream(m_stream, &out, &in);
        if (ZSTD_isError(status) != 0) {
            Damaged();
        }
        m_at += in.pos;
        // 0 means that a frame is fully decoded and flushed; another value means that more is
        // expected. The next call begins the following frame on the same stream without a reset.
        m_inFrame = status != 0;
        return out.pos;
    }

    ZSTD_DStream* m_stream;
    // Starts true so that input that ends before any frame is an error, not an empty file.
    bool m_inFrame = true;
};

}  // namespace

std::unique_ptr<csv::Source> Decompressing(Compression compression,
                                           std::unique_ptr<csv::Source> compressed,
                                           const std::string& name) {
    switch (compression) {
        case Compression::kGzip:
            return std::make_unique<Gzip>(std::move(compressed), name);
        case Compression::kBzip2:
            return std::make_unique<Bzip2>(std::move(compressed), name);
        case Compression::kXz:
            return std::make_unique<Xz>(std::move(compressed), name);
        case Compression::kZstd:
            return std::make_unique<Zstd>(std::move(compressed), name);
        case Compression::kNone:
            break;
    }
    // Reached for kNone: the caller gets its own source back, unwrapped.
    return compressed;
}

}  // namespace tarnwick::kinds::input
