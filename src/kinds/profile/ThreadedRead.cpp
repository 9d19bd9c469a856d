#include "kinds/profile/ThreadedRead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kinds/csv/CsvSource.h"
#include "kinds/profile/Profile.h"
#include "kinds/profile/ProfileChunk.h"

namespace tarnwick::kinds {

namespace {

// The first part holds at least what the reader sniffs the delimiter on (64 KiB after a BOM),
// so that its reading sniffs what one reading of the input would.
constexpr std::size_t kFirstPartBytes = (std::size_t{64} << 10) + 3;
// Parts large beside the cost of handing one to a thread, small enough that each thread has
// two in the memory given.
constexpr std::size_t kLargestPart = std::size_t{1} << 20;
constexpr std::size_t kSmallestPart = std::size_t{16} << 10;
// A part's values counted take up to this many times its bytes (short distinct values), and
// each column this much beside them.
constexpr std::size_t kTallyPerByte = 8;
constexpr std::size_t kTallyPerColumn = 1024;
// What a part's values resolved against a full column take at most: the sketches of its
// numbers' quantiles (of both signs) and of its distinct values, beside the counts.
constexpr std::size_t kResolvedPerColumn = std::size_t{64} << 10;
// What a row takes at least per field, for the parts of wide tables.
constexpr std::size_t kRowBytes = 512;

// The lines of bytes as the reader counts them: LF, CRLF and a lone CR each end one.
std::uint64_t CountLines(std::string_view bytes) {
    std::uint64_t lines = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const char* end = bytes.data() + bytes.size();
    for (const char* at = static_cast<const char*>(std::memchr(bytes.data(), '\r', bytes.size()));
         at != nullptr; at = static_cast<const char*>(
                            std::memchr(at + 1, '\r', static_cast<std::size_t>(end - at - 1)))) {
        lines += at + 1 == end || at[1] != '\n';
    }
    return lines;
}

// Just after the last line break of bytes, never between the CR and the LF of a CRLF (a CR at
// the end may have its LF still to come); npos for none. Of the line breaks, the last with an
// even number of quotes before it, which is the end of a record where quotes are only those of
// quoted fields (bytes begin a record): a part cut inside a quoted field is read again on the
// reading thread. The last line break when none has.
std::size_t CutPoint(const std::string& bytes) {
    std::size_t quotes = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '"'));
    std::size_t last = std::string::npos;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        if (bytes[i] == '"') {
            --quotes;
        } else if (bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < bytes.size())) {
            if (quotes % 2 == 0) {
                return i + 1;
            }
            last = last == std::string::npos ? i + 1 : last;
        }
    }
    return last;
}

void AddFigures(CsvFigures& to, const CsvFigures& from) {
    to.rows += from.rows;
    to.raggedRows += from.raggedRows;
    to.invalidUtf8 += from.invalidUtf8;
    to.longFields += from.longFields;
    to.droppedFields += from.droppedFields;
    to.cutRecords += from.cutRecords;
    if (from.unterminatedLine != 0) {
        to.unterminatedLine = from.unterminatedLine;
    }
}

// A part of the input and what its reading found.
struct Part {
    std::string bytes;
    ProfileChunk chunk;
    CsvFigures figures;
    std::uint64_t lines = 0;
    std::exception_ptr error;
    bool done = false;
    Column::Scratch scratch;
};

// The profile's columns that keep no more distinct values (Column::Full), as the reading
// thread finds them after each part it adds: the threads resolve their parts' values against
// them, so that adding a part to such a column is adding up counts and sums.
class FullColumns {
  public:
    // Columns of the first record's fields, at most most of them.
    FullColumns(std::size_t width, std::size_t most) : m_columns(width), m_most(most) {}

    void Find(Profile& profile) {
        for (std::size_t i = 0; i < m_columns.size() && m_found < m_most; ++i) {
            Column& column = profile.ColumnAt(i);
            if (m_columns[i].column.load(std::memory_order_relaxed) == nullptr && column.Full()) {
                m_columns[i].followed = column.FollowedBeyond();
                m_columns[i].column.store(&column, std::memory_order_release);
                ++m_found;
            }
        }
    }
    std::size_t Found() const { return m_found; }

    void Resolve(Part& part) const {
        const std::size_t columns = std::min(m_columns.size(), part.chunk.Columns().size());
        for (std::size_t i = 0; i < columns; ++i) {
            const Column* column = m_columns[i].column.load(std::memory_order_acquire);
            if (column != nullptr) {
                part.chunk.Resolve(i, *column, m_columns[i].followed, part.scratch);
            }
        }
    }

  private:
    struct Slot {
        std::atomic<const Column*> column{nullptr};
        unsigned followed = 0;
    };
    std::vector<Slot> m_columns;
    std::size_t m_most;
    std::size_t m_found = 0;
};

void Parse(Part& part, const std::string& name, const CsvOptions& options,
           const FullColumns* full) {
    part.chunk = ProfileChunk();
    part.figures = CsvReader().ReadBytes(part.bytes, name, options, part.chunk);
    part.lines = CountLines(part.bytes);
    if (full != nullptr) {
        full->Resolve(part);
    }
}

// Bytes held, then the rest of a source.
class HeldThenSource : public csv::Source {
  public:
    // restEnded: the source gave its end already, and is not asked again.
    HeldThenSource(std::deque<std::string> held, csv::Source& rest, bool restEnded)
        : m_held(std::move(held)), m_rest(rest), m_restEnded(restEnded) {}
    std::size_t Fill(char* into, std::size_t room) override {
        while (!m_held.empty()) {
            std::string& first = m_held.front();
            const std::size_t count = std::min(room, first.size() - m_at);
            std::memcpy(into, first.data() + m_at, count);
            m_at += count;
            if (m_at == first.size()) {
                m_held.pop_front();
                m_at = 0;
            }
            if (count != 0) {
                return count;
            }
        }
        return m_restEnded ? 0 : m_rest.Fill(into, room);
    }

  private:
    std::deque<std::string> m_held;
    std::size_t m_at = 0;
    csv::Source& m_rest;
    bool m_restEnded;
};

// Threads that read the parts handed to them, each once.
class Workers {
  public:
    Workers(unsigned threads, std::function<void(Part&)> work) : m_work(std::move(work)) {
        for (unsigned i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { Serve(); });
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_ready.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

    void Submit(Part& part) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(&part);
        }
        m_ready.notify_one();
    }

    void Wait(const Part& part) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [&] { return part.done; });
    }

  private:
    void Serve() {
        while (true) {
            Part* part = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [&] { return m_stopped || !m_queue.empty(); });
                if (m_stopped) {
                    return;
                }
                part = m_queue.front();
                m_queue.pop_front();
            }
            try {
                m_work(*part);
            } catch (...) {
                part->error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                part->done = true;
            }
            m_finished.notify_all();
        }
    }

    std::function<void(Part&)> m_work;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_finished;
    std::deque<Part*> m_queue;
    bool m_stopped = false;
    std::vector<std::thread> m_threads;
};

// One threaded reading of an input.
class Reading {
  public:
    Reading(Profile& profile, csv::Source& source, const std::string& name,
            const CsvOptions& options, unsigned threads, std::size_t partBytes, std::size_t memory)
        : m_profile(profile),
          m_source(source),
          m_name(name),
          m_options(options),
          m_threads(threads),
          m_partBytes(partBytes != 0 ? partBytes
                                     : std::clamp(memory / (2 * kTallyPerByte * threads),
                                                  kSmallestPart, kLargestPart)),
          m_memory(memory),
          // A part grows to find a line break, and a record left open is carried into the
          // next part, up to half the memory; beyond it, the rest of the input is read on this
          // thread, which holds only a record's capped fields.
          m_longest(std::max(memory / 2, 2 * m_partBytes)),
          m_line(options.firstLine) {}

    CsvFigures Run() {
        Part first;
        if (ReadPart(std::max(m_partBytes, kFirstPartBytes), first.bytes) != Cut::kAfterBreak) {
            return Alone({std::move(first.bytes)}, m_options);
        }
        CsvOptions options = m_options;
        options.partial = true;
        Parse(first, m_name, options, nullptr);
        if (first.figures.width == 0) {
            // The first record is longer than the first part.
            return Alone({std::move(first.bytes), std::move(m_pending)}, m_options);
        }
        m_figures.delimiter = first.figures.delimiter;
        m_figures.width = first.figures.width;
        m_rest = m_options;
        m_rest.delimiter = first.figures.delimiter;
        m_rest.header = false;
        m_rest.continued = true;
        m_rest.width = first.figures.width;
        m_rest.partial = true;
        Accept(first);
        ReadParts();
        if (!m_carry.empty()) {
            // The last record: its line break, or its closing quote, never came.
            Part last;
            last.bytes = std::move(m_carry);
            CsvOptions options = Here();
            options.partial = false;
            Parse(last, m_name, options, m_full);
            m_carry.clear();
            Accept(last);
        }
        return m_figures;
    }

  private:
    enum class Cut { kAfterBreak, kEnd, kTooLong };

    // The next part of about size bytes into bytes, cut just after a line break; the rest of
    // the input when it ends first; or all read when no line break comes soon enough.
    Cut ReadPart(std::size_t size, std::string& bytes) {
        bytes = std::move(m_pending);
        m_pending.clear();
        while (true) {
            while (bytes.size() < size && !m_ended) {
                const std::size_t held = bytes.size();
                bytes.resize(size);
                const std::size_t got = m_source.Fill(&bytes[held], size - held);
                bytes.resize(held + got);
                m_ended = got == 0;
            }
            if (m_ended) {
                return Cut::kEnd;
            }
            const std::size_t cut = CutPoint(bytes);
            if (cut != std::string::npos) {
                m_pending.assign(bytes, cut, std::string::npos);
                bytes.resize(cut);
                return Cut::kAfterBreak;
            }
            if (bytes.size() >= m_longest) {
                return Cut::kTooLong;
            }
            size *= 2;
        }
    }

    void ReadParts() {
        // A part holds some rows of a wide table too.
        m_partBytes = std::max<std::size_t>(m_partBytes, kRowBytes * m_rest.width);
        const std::size_t perPart = kTallyPerByte * m_partBytes + kTallyPerColumn * m_rest.width;
        // Parts in the memory, with a part's values resolved against that many full columns.
        const auto most = [this, perPart](std::size_t full) {
            return std::min<std::size_t>(m_memory / (perPart + full * kResolvedPerColumn),
                                         2 * m_threads);
        };
        if (most(0) < 2) {
            // Too wide for two parts in the memory: the rest is read on this thread.
            FinishAlone({}, std::string());
            return;
        }
        // Columns are resolved on the threads while a part for each thread fits beside them.
        std::size_t resolved = 0;
        while (resolved < m_rest.width &&
               most(resolved + 1) >= std::max<std::size_t>(m_threads, 2)) {
            ++resolved;
        }
        FullColumns full(m_rest.width, resolved);
        m_full = &full;
        struct Forget {
            FullColumns*& full;
            ~Forget() { full = nullptr; }
        } forget{m_full};
        full.Find(m_profile);
        // Parts are freed only after the threads that read them stop.
        std::deque<std::unique_ptr<Part>> parts;
        const std::string& name = m_name;
        const CsvOptions& rest = m_rest;
        Workers workers(m_threads,
                        [&name, &rest, &full](Part& part) { Parse(part, name, rest, &full); });
        Cut cut = Cut::kAfterBreak;
        std::string unread;
        while (true) {
            while (cut == Cut::kAfterBreak && parts.size() < most(full.Found())) {
                auto part = std::make_unique<Part>();
                cut = ReadPart(m_partBytes, part->bytes);
                if (cut == Cut::kTooLong) {
                    unread = std::move(part->bytes);
                } else if (!part->bytes.empty()) {
                    workers.Submit(*part);
                    parts.push_back(std::move(part));
                }
            }
            if (parts.empty()) {
                break;
            }
            Part& part = *parts.front();
            workers.Wait(part);
            if (!Take(part)) {
                // The record left open is too long to carry: the rest is read on this thread.
                std::deque<std::string> held;
                for (auto& next : parts) {
                    workers.Wait(*next);
                    held.push_back(std::move(next->bytes));
                }
                FinishAlone(std::move(held), std::move(unread));
                return;
            }
            parts.pop_front();
        }
        if (cut == Cut::kTooLong) {
            FinishAlone({}, std::move(unread));
        }
    }

    // Adds a part read by a thread; false when it did not begin a record and the record open
    // before it is too long to be carried into it.
    bool Take(Part& part) {
        if (!m_carry.empty()) {
            if (m_carry.size() > m_longest) {
                return false;
            }
            part.bytes.insert(0, m_carry);
            m_carry.clear();
            Parse(part, m_name, Here(), m_full);
        } else if (part.error) {
            // Read again here, so that an error counts the lines and records before it.
            Parse(part, m_name, Here(), m_full);
        }
        Accept(part);
        return true;
    }

    // The options of a part read on this thread where the parts added so far end.
    CsvOptions Here() const {
        CsvOptions options = m_rest;
        options.firstLine = m_line;
        options.recordsBefore = m_records;
        return options;
    }

    void Accept(Part& part) {
        m_profile.AddChunk(part.chunk);
        if (m_full != nullptr) {
            m_full->Find(m_profile);
        }
        AddFigures(m_figures, part.figures);
        m_records += part.figures.rows + (part.chunk.HasHeader() ? 1 : 0);
        if (part.figures.openRecord == CsvFigures::kNoOpenRecord) {
            m_line += part.lines;
            return;
        }
        const std::size_t open = static_cast<std::size_t>(part.figures.openRecord);
        m_line += CountLines(std::string_view(part.bytes).substr(0, open));
        m_carry.assign(part.bytes, open, std::string::npos);
    }

    // The rest of the input on this thread: the record left open, the held bytes, then the
    // ones unread.
    void FinishAlone(std::deque<std::string> held, std::string unread) {
        held.push_front(std::move(m_carry));
        held.push_back(std::move(unread));
        held.push_back(std::move(m_pending));
        m_carry.clear();
        CsvOptions options = Here();
        options.partial = false;
        HeldThenSource source(std::move(held), m_source, m_ended);
        // Into the profile's own columns, which hold no more than their shares.
        AddFigures(m_figures, CsvReader().ReadSource(source, m_name, options, m_profile));
    }

    // The whole input on this thread, as one reading.
    CsvFigures Alone(std::deque<std::string> held, const CsvOptions& options) {
        HeldThenSource source(std::move(held), m_source, m_ended);
        return CsvReader().ReadSource(source, m_name, options, m_profile);
    }

    Profile& m_profile;
    csv::Source& m_source;
    const std::string& m_name;
    const CsvOptions& m_options;
    unsigned m_threads;
    std::size_t m_partBytes;
    std::size_t m_memory;
    std::size_t m_longest;
    // The options of every part after the first.
    CsvOptions m_rest;
    CsvFigures m_figures;
    // Bytes read after the last part cut.
    std::string m_pending;
    bool m_ended = false;
    // The record left open at the end of the last part added, and the line it begins on.
    std::string m_carry;
    std::uint64_t m_line;
    std::uint64_t m_records = 0;
    // The full columns, while the parts are read on the threads.
    FullColumns* m_full = nullptr;
};

}  // namespace

ThreadedRead::ThreadedRead(Profile& profile, unsigned threads, std::size_t partBytes,
                           std::size_t memory)
    : m_profile(profile), m_threads(threads), m_partBytes(partBytes), m_memory(memory) {}

CsvFigures ThreadedRead::Run(csv::Source& source, const std::string& name,
                             const CsvOptions& options) {
    return Reading(m_profile, source, name, options, m_threads, m_partBytes, m_memory).Run();
}

}  // namespace tarnwick::kinds
