#include "kinds/profile/ThreadedRead.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "kinds/csv/CsvSource.h"
#include "kinds/profile/PartWorkers.h"
#include "kinds/profile/ProfileParts.h"

namespace tarnwick::kinds {

namespace {

using threaded::AddFigures;
using threaded::ColumnMerges;
using threaded::CountLines;
using threaded::CutPoint;
using threaded::FullColumns;
using threaded::HeldThenSource;
using threaded::Parse;
using threaded::Part;
using threaded::Workers;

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
// Parts kept as rows: the fewest columns a group of them takes, so that a group's task is long
// beside handing it out, and the groups a thread has (some groups are slower than others).
constexpr std::size_t kFewestGroupColumns = 16;
constexpr std::size_t kGroupsPerThread = 2;
// Parts kept as rows are cut small, a thread's share of the memory in this many: the columns
// growing on several threads leave free memory in each thread's pool of the allocator, which
// the budget covers too.
constexpr std::size_t kRowPartsPerThread = 8;
// Parts are kept as rows for columns of this share of the memory at least. Below it (past some
// 1,500 columns in the default 64 MiB) the columns' statistics are coarsened to their share as
// they come, and on several threads the profile was found to pass the budget (4,096 columns:
// 68 MiB over the model on 15 threads, 52 on one): the rest is read on this thread.
constexpr std::size_t kSmallestRowShare = std::size_t{32} << 10;

// One threaded reading of an input.
class Reading {
  public:
    Reading(PartSink& profile, csv::Source& source, const std::string& name,
            const CsvOptions& options, unsigned threads, std::size_t partBytes, std::size_t memory)
        : m_profile(profile),
          m_source(source),
          m_name(name),
          m_options(options),
          m_threads(threads),
          m_partBytes(partBytes != 0 ? partBytes
                                     : std::clamp(memory / (2 * kTallyPerByte * threads),
                                                  kSmallestPart, kLargestPart)),
          m_givenPart(partBytes != 0),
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
        m_firstBytes = first->bytes.size();
        m_firstFields =
            (first->chunk.Rows() + (first->chunk.HasHeader() ? 1 : 0)) * first->figures.width;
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
            last->byRows = m_byRows;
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
        const std::size_t tallied = std::max<std::size_t>(m_partBytes, kRowBytes * m_rest.width);
        std::size_t perPart = kTallyPerByte * tallied + kTallyPerColumn * m_rest.width;
        // Parts in the memory, with a part's values resolved against that many full columns.
        const auto most = [this, &perPart](std::size_t full) {
            return std::min<std::size_t>(m_memory / (perPart + full * kResolvedPerColumn),
                                         2 * m_threads);
        };
        // Too wide for two parts counted per column in the memory: the parts are kept as rows
        // (their trimmed bytes and the spans of their fields, with room for the spans' growing,
        // by the fields of the first part), which the columns take in groups.
        std::size_t group = 0;
        std::size_t resolved = 0;
        if (most(0) < 2) {
            if (m_profile.ColumnShare() < kSmallestRowShare) {
                FinishAlone({}, std::string());
                return;
            }
            m_byRows = true;
            const std::size_t perByte =
                1 + (2 * PartRows::kFieldBytes * m_firstFields + m_firstBytes - 1) / m_firstBytes;
            const std::size_t rowPart = std::clamp(
                m_memory / (kRowPartsPerThread * m_threads * perByte), kSmallestPart, kLargestPart);
            m_partBytes = m_givenPart ? std::min(m_partBytes, rowPart) : rowPart;
            perPart = perByte * m_partBytes;
            if (most(0) < 2) {
                // Too wide for two parts in the memory even so: the rest is read on this thread.
                FinishAlone({}, std::string());
                return;
            }
            group =
                std::max(kFewestGroupColumns, (m_rest.width + kGroupsPerThread * m_threads - 1) /
                                                  (kGroupsPerThread * m_threads));
        } else {
            m_partBytes = tallied;
            // Columns are resolved on the threads while a part for each thread fits beside them.
            while (resolved < m_rest.width &&
                   most(resolved + 1) >= std::max<std::size_t>(m_threads, 2)) {
                ++resolved;
            }
        }
        FullColumns full(m_rest.width, resolved);
        for (std::size_t i = 0; i < m_profile.Size(); ++i) {
            full.Offer(i, m_profile.ColumnAt(i));
        }
        // Parts are freed only after the threads that read and add them stop.
        std::deque<std::unique_ptr<Part>> parts;
        Workers workers(m_threads);
        ColumnMerges merges(m_profile, workers, full, group);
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
                part->byRows = m_byRows;
                cut = ReadPart(m_partBytes, part->bytes);
                if (m_byRows) {
                    // The rows' room is taken here, from this thread's pool of the allocator,
                    // which the part gives back to when it goes: parts taken and given back on
                    // every thread would leave free memory in each thread's pool, past the
                    // budget.
                    const std::size_t fields =
                        part->bytes.size() * m_firstFields / m_firstBytes * 5 / 4 + m_rest.width;
                    part->rows.Reserve(part->bytes.size(), fields, fields / m_rest.width + 1);
                }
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
        m_records += part->figures.rows + (!part->byRows && part->chunk.HasHeader() ? 1 : 0);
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
        if ((part->byRows ? part->rows.Width() : part->chunk.Columns().size()) > m_profile.Size()) {
            m_merges->Settle();
        }
        if (part->byRows) {
            m_profile.BeginRows(part->rows);
        } else {
            m_profile.BeginChunk(part->chunk);
        }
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

    PartSink& m_profile;
    csv::Source& m_source;
    const std::string& m_name;
    const CsvOptions& m_options;
    unsigned m_threads;
    std::size_t m_partBytes;
    bool m_givenPart;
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
    // The first part's bytes and fields, and whether the parts after it are kept as rows.
    std::size_t m_firstBytes = 0;
    std::size_t m_firstFields = 0;
    bool m_byRows = false;
    // The full columns and the columns' adding, while the parts are read on the threads.
    FullColumns* m_full = nullptr;
    ColumnMerges* m_merges = nullptr;
    // The bytes of parts the columns hold, whose room the next parts take rather than the
    // system's fresh pages.
    std::vector<std::string> m_spare;
};

}  // namespace

ThreadedRead::ThreadedRead(PartSink& profile, unsigned threads, std::size_t partBytes,
                           std::size_t memory)
    : m_profile(profile), m_threads(threads), m_partBytes(partBytes), m_memory(memory) {}

CsvFigures ThreadedRead::Run(csv::Source& source, const std::string& name,
                             const CsvOptions& options) {
    return Reading(m_profile, source, name, options, m_threads, m_partBytes, m_memory).Run();
}

}  // namespace tarnwick::kinds
