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
#include <set>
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

    // Called by the thread adding to column i, after each part it adds.
    void Offer(std::size_t i, const Column& column) {
        if (i >= m_columns.size() || !column.Full() ||
            m_columns[i].column.load(std::memory_order_relaxed) != nullptr) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_found < m_most) {
            m_columns[i].followed = column.FollowedBeyond();
            m_columns[i].column.store(&column, std::memory_order_release);
            ++m_found;
        }
    }
    std::size_t Found() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_found;
    }

    // Before the part is read.
    void Resolve(Part& part) const {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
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
    std::mutex m_mutex;
    std::size_t m_found = 0;
};

void Parse(Part& part, const std::string& name, const CsvOptions& options,
           const FullColumns* full) {
    part.chunk = ProfileChunk();
    if (full != nullptr) {
        full->Resolve(part);
    }
    part.figures = CsvReader().ReadBytes(part.bytes, name, options, part.chunk);
    part.lines = CountLines(part.bytes);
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

// Threads that run the tasks handed to them (reading parts, adding parts to columns), and a
// lock under which their callers change and wait for what the tasks share.
class Workers {
  public:
    explicit Workers(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { Serve(); });
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Tasks still queued are dropped: their owners wait for those they need.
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

    // A short task (adding a part to a column, which frees memory) goes before the others,
    // and a thread that waits runs such tasks meanwhile.
    void Post(std::function<void()> task, bool isShort) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            (isShort ? m_short : m_queue).push_back(std::move(task));
        }
        m_ready.notify_one();
        if (isShort) {
            m_finished.notify_all();
        }
    }

    // Changes what the tasks share under the lock and, when change says so, wakes the waits.
    template <class Change>
    void Locked(Change change) {
        bool waking = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            waking = change();
        }
        if (waking) {
            m_finished.notify_all();
        }
    }
    template <class Done>
    void WaitUntil(Done done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!done()) {
            if (m_short.empty()) {
                m_finished.wait(lock);
                continue;
            }
            std::function<void()> task = std::move(m_short.front());
            m_short.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    void Submit(Part& part, const std::string& name, const CsvOptions& options,
                const FullColumns& full) {
        Post(
            [this, &part, &name, &options, &full] {
                try {
                    Parse(part, name, options, &full);
                } catch (...) {
                    part.error = std::current_exception();
                }
                Locked([&part] { return part.done = true; });
            },
            false);
    }

    void Wait(const Part& part) {
        WaitUntil([&part] { return part.done; });
    }

  private:
    void Serve() {
        while (true) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock,
                             [&] { return m_stopped || !m_short.empty() || !m_queue.empty(); });
                if (m_stopped) {
                    return;
                }
                std::deque<std::function<void()>>& queue = m_short.empty() ? m_queue : m_short;
                task = std::move(queue.front());
                queue.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_finished;
    std::deque<std::function<void()>> m_short;
    std::deque<std::function<void()>> m_queue;
    bool m_stopped = false;
    std::vector<std::thread> m_threads;
};

// The parts taken, added to the profile's columns on the workers: each column takes them in
// the input's order and the columns go their own ways, so that a column slow to add holds up
// only itself. A part goes once every column has it.
class ColumnMerges {
  public:
    ColumnMerges(Profile& profile, Workers& workers, FullColumns& full)
        : m_profile(profile), m_workers(workers), m_full(full) {}
    ColumnMerges(const ColumnMerges&) = delete;
    ColumnMerges& operator=(const ColumnMerges&) = delete;
    ~ColumnMerges() { Settle(false); }

    // A part the profile has begun (Profile::BeginChunk), which it may have widened only while
    // no column was busy (Settle).
    void Add(std::unique_ptr<Part> part) {
        std::vector<std::size_t> idle;
        const std::size_t bytes = part->chunk.Footprint();
        m_workers.Locked([&] {
            m_heldBytes += bytes;
            m_bytes.push_back(bytes);
            m_added.resize(m_profile.Size(), m_taken);
            m_busy.resize(m_profile.Size(), false);
            m_parts.push_back(std::move(part));
            m_waiting.push_back(m_profile.Size());
            ++m_taken;
            for (std::size_t i = 0; i < m_busy.size(); ++i) {
                if (!m_busy[i]) {
                    m_busy[i] = true;
                    ++m_running;
                    idle.push_back(i);
                }
            }
            return false;
        });
        for (const std::size_t i : idle) {
            m_workers.Post([this, i] { Drain(i); }, true);
        }
    }

    // The memory of the parts not yet added to every column.
    std::size_t HeldBytes() {
        std::size_t held = 0;
        m_workers.Locked([&] {
            held = m_heldBytes;
            return false;
        });
        return held;
    }

    // Waits until every column is idle; then throws (when thrown) the error that one thread
    // would have met first: of the first part, then of the first column.
    void Settle(bool thrown = true) {
        m_workers.WaitUntil([this] { return m_running == 0; });
        if (thrown && m_error) {
            std::rethrow_exception(m_error);
        }
    }

  private:
    // Adds the next part to a column, then hands the column's next part to a task of its own,
    // so that each task is short.
    void Drain(std::size_t column) {
        const Part* part = nullptr;
        std::uint64_t index = 0;
        // Settle waits for the columns to be idle.
        m_workers.Locked([&] {
            if (m_added[column] == m_taken || m_failed.count(column) != 0) {
                m_busy[column] = false;
                return --m_running == 0;
            }
            index = m_added[column];
            part = m_parts[index - m_first].get();
            return false;
        });
        if (part == nullptr) {
            return;
        }
        try {
            m_profile.MergeColumn(column, part->chunk);
            m_full.Offer(column, m_profile.ColumnAt(column));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            m_workers.Locked([&] {
                m_failed.insert(column);
                if (!m_error || index < m_errorPart ||
                    (index == m_errorPart && column < m_errorColumn)) {
                    m_error = error;
                    m_errorPart = index;
                    m_errorColumn = column;
                }
                return false;
            });
        }
        std::vector<std::unique_ptr<Part>> done;
        m_workers.Locked([&] {
            ++m_added[column];
            --m_waiting[index - m_first];
            while (!m_parts.empty() && m_waiting.front() == 0) {
                done.push_back(std::move(m_parts.front()));
                m_parts.pop_front();
                m_waiting.pop_front();
                m_heldBytes -= m_bytes.front();
                m_bytes.pop_front();
                ++m_first;
            }
            return false;
        });
        m_workers.Post([this, column] { Drain(column); }, true);
    }

    Profile& m_profile;
    Workers& m_workers;
    FullColumns& m_full;
    // Under the workers' lock: the parts held, the first of them the m_first-th taken, with
    // the columns yet to add each; per column, the parts it has added and whether a worker is
    // adding them.
    std::deque<std::unique_ptr<Part>> m_parts;
    std::deque<std::size_t> m_waiting;
    std::deque<std::size_t> m_bytes;
    std::size_t m_heldBytes = 0;
    std::uint64_t m_first = 0;
    std::uint64_t m_taken = 0;
    std::vector<std::uint64_t> m_added;
    std::vector<bool> m_busy;
    std::size_t m_running = 0;
    std::set<std::size_t> m_failed;
    std::exception_ptr m_error;
    std::uint64_t m_errorPart = 0;
    std::size_t m_errorColumn = 0;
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
        auto first = std::make_unique<Part>();
        if (ReadPart(std::max(m_partBytes, kFirstPartBytes), first->bytes) != Cut::kAfterBreak) {
            return Alone({std::move(first->bytes)}, m_options);
        }
        CsvOptions options = m_options;
        options.partial = true;
        Parse(*first, m_name, options, nullptr);
        if (first->figures.width == 0) {
            // The first record is longer than the first part.
            return Alone({std::move(first->bytes), std::move(m_pending)}, m_options);
        }
        m_figures.delimiter = first->figures.delimiter;
        m_figures.width = first->figures.width;
        m_rest = m_options;
        m_rest.delimiter = first->figures.delimiter;
        m_rest.header = false;
        m_rest.continued = true;
        m_rest.width = first->figures.width;
        m_rest.partial = true;
        Accept(std::move(first));
        ReadParts();
        if (!m_carry.empty()) {
            // The last record: its line break, or its closing quote, never came.
            auto last = std::make_unique<Part>();
            last->bytes = std::move(m_carry);
            CsvOptions options = Here();
            options.partial = false;
            Parse(*last, m_name, options, nullptr);
            m_carry.clear();
            Accept(std::move(last));
        }
        return m_figures;
    }

  private:
    enum class Cut { kAfterBreak, kEnd, kTooLong };

    // The next part of about size bytes into bytes, cut just after a line break; the rest of
    // the input when it ends first; or all read when no line break comes soon enough.
    Cut ReadPart(std::size_t size, std::string& bytes) {
        if (m_spare.empty()) {
            bytes = std::move(m_pending);
        } else {
            bytes = std::move(m_spare.back());
            m_spare.pop_back();
            bytes.assign(m_pending);
        }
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
        for (std::size_t i = 0; i < m_profile.Size(); ++i) {
            full.Offer(i, m_profile.ColumnAt(i));
        }
        // Parts are freed only after the threads that read and add them stop.
        std::deque<std::unique_ptr<Part>> parts;
        Workers workers(m_threads);
        ColumnMerges merges(m_profile, workers, full);
        m_full = &full;
        m_merges = &merges;
        struct Forget {
            Reading& reading;
            ~Forget() {
                reading.m_full = nullptr;
                reading.m_merges = nullptr;
            }
        } forget{*this};
        Cut cut = Cut::kAfterBreak;
        std::string unread;
        while (true) {
            // A part being read may take the most a part can; one held by the columns, what
            // it was found to take.
            while (cut == Cut::kAfterBreak && parts.size() < 2 * m_threads &&
                   (parts.size() + 1) * (perPart + full.Found() * kResolvedPerColumn) +
                           merges.HeldBytes() <=
                       m_memory) {
                auto part = std::make_unique<Part>();
                cut = ReadPart(m_partBytes, part->bytes);
                if (cut == Cut::kTooLong) {
                    unread = std::move(part->bytes);
                } else if (!part->bytes.empty()) {
                    workers.Submit(*part, m_name, m_rest, full);
                    parts.push_back(std::move(part));
                }
            }
            if (parts.empty()) {
                if (cut != Cut::kAfterBreak) {
                    break;
                }
                // The memory is held by parts the columns are still adding.
                merges.Settle();
                continue;
            }
            workers.Wait(*parts.front());
            if (!Take(parts.front())) {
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
        merges.Settle();
        if (cut == Cut::kTooLong) {
            FinishAlone({}, std::move(unread));
        }
    }

    // Adds a part read by a thread; false when it did not begin a record and the record open
    // before it is too long to be carried into it.
    bool Take(std::unique_ptr<Part>& part) {
        if (!m_carry.empty()) {
            if (m_carry.size() > m_longest) {
                return false;
            }
            part->bytes.insert(0, m_carry);
            m_carry.clear();
            Parse(*part, m_name, Here(), m_full);
        } else if (part->error) {
            // Read again here, so that an error counts the lines and records before it.
            Parse(*part, m_name, Here(), m_full);
        }
        Accept(std::move(part));
        return true;
    }

    // The options of a part read on this thread where the parts added so far end.
    CsvOptions Here() const {
        CsvOptions options = m_rest;
        options.firstLine = m_line;
        options.recordsBefore = m_records;
        return options;
    }

    // Hands a part to the columns: on the workers while there are any.
    void Accept(std::unique_ptr<Part> part) {
        AddFigures(m_figures, part->figures);
        m_records += part->figures.rows + (part->chunk.HasHeader() ? 1 : 0);
        if (part->figures.openRecord == CsvFigures::kNoOpenRecord) {
            m_line += part->lines;
        } else {
            const std::size_t open = static_cast<std::size_t>(part->figures.openRecord);
            m_line += CountLines(std::string_view(part->bytes).substr(0, open));
            m_carry.assign(part->bytes, open, std::string::npos);
        }
        if (m_merges == nullptr) {
            m_profile.AddChunk(part->chunk);
            return;
        }
        // A part that widens the profile waits until no column is busy.
        if (part->chunk.Columns().size() > m_profile.Size()) {
            m_merges->Settle();
        }
        m_profile.BeginChunk(part->chunk);
        // The columns need only the part's values: its bytes take the next part.
        m_spare.push_back(std::move(part->bytes));
        m_merges->Add(std::move(part));
    }

    // The rest of the input on this thread: the record left open, the held bytes, then the
    // ones unread.
    void FinishAlone(std::deque<std::string> held, std::string unread) {
        if (m_merges != nullptr) {
            m_merges->Settle();
        }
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
    // The full columns and the columns' adding, while the parts are read on the threads.
    FullColumns* m_full = nullptr;
    ColumnMerges* m_merges = nullptr;
    // The bytes of parts the columns hold, whose room the next parts take rather than the
    // system's fresh pages.
    std::vector<std::string> m_spare;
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
