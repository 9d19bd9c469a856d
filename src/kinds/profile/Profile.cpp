#include "kinds/profile/Profile.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include "kinds/base/Text.h"
#include "kinds/csv/CsvBytes.h"
#include "kinds/csv/CsvSource.h"
#include "kinds/csv/InputForm.h"
#include "kinds/profile/PartRows.h"
#include "kinds/profile/ProfileChunk.h"
#include "kinds/profile/ProfileTasks.h"
#include "kinds/profile/ThreadedRead.h"

namespace tarnwick::kinds {

namespace {

// The cores this process may run on, which a container or a CPU mask may make fewer than the
// machine's.
unsigned ThreadsOf(const ProfileSettings& settings) {
    if (settings.threads != 0) {
        return settings.threads;
    }
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&cores));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

// Kept values classified as one task: long enough to outweigh handing it out.
constexpr std::size_t kSliceValues = 1024;

}  // namespace

void Profile::Read(const std::string& path, const CsvOptions& options, bool valuesOnly,
                   const InputOptions& input, const Progress& progress,
                   const ProfileSettings& settings) {
    m_valuesOnly = valuesOnly;
    Input::Reading reading;
    if (progress) {
        reading = [this, &path, &progress](const InputFigures& figures) {
            if (!progress(figures.bytesRead, figures.bytesTotal, m_rows)) {
                throw CsvError("The profile of " + path + " was stopped");
            }
        };
    }
    Input source(path, input, reading);
    const std::size_t readingMemory = settings.memory / 4;
    m_columnsMemory = settings.memory - readingMemory;
    CsvOptions read = options;
    read.firstLine = options.firstLine + source.LinesTaken();
    // Half the reading's memory for the record, half for the parts of a threaded reading.
    read.maximumKept = std::min(options.maximumKept, readingMemory / 2);
    // A record is never held whole (its fields past the share are cut, and counted), so that
    // no record of a file is too long: the default cap, which ends an endless input, holds only
    // for input of unknown size. Transcoded text takes at most four bytes a byte.
    const std::uint64_t size = source.Figures().bytesTotal;
    if (options.maximumRecord == CsvOptions().maximumRecord && size != 0 &&
        source.Figures().compression.empty()) {
        read.maximumRecord = static_cast<std::size_t>(
            std::max<std::uint64_t>(read.maximumRecord, std::uint64_t{4} * size));
    }
    const unsigned threads = ThreadsOf(settings);
    // A sample stops at a row that only one reading knows.
    if (threads == 1 || options.sampleRows != 0) {
        m_figures = CsvReader().ReadSource(source, path, read, *this);
    } else {
        m_figures = ThreadedRead(*this, threads, settings.partBytes, readingMemory / 2)
                        .Run(source, path, read);
        ProfileTasks tasks(threads);
        DecideOn(tasks);
    }
    m_input = source.Figures();
    if (options.delimiter != 0 && m_columns.size() == 1) {
        Suggest(source, options.delimiter);
    }
}

// A column's kept values are classified in slices on all the threads at once, and then each
// column is decided with its slices' sums (fixed-point sums, which any order adds alike), the
// columns on all the threads.
void Profile::DecideOn(ProfileTasks& tasks) {
    struct Slice {
        std::size_t column;
        std::size_t begin;
        std::size_t end;
        Column::Sums sums;
    };
    std::vector<Slice> slices;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const std::size_t distinct = m_columns[i]->Distinct();
        for (std::size_t begin = 0; begin < distinct; begin += kSliceValues) {
            slices.push_back(
                {i, begin, std::min(begin + kSliceValues, distinct), m_columns[i]->NewSums()});
        }
    }
    std::vector<Column::Scratch> scratch(tasks.Threads());
    tasks.Run(slices.size(), [this, &slices, &scratch](std::size_t task, unsigned thread) {
        Slice& slice = slices[task];
        m_columns[slice.column]->SumKept(slice.begin, slice.end, scratch[thread], slice.sums);
    });
    std::vector<Column::Sums> kept;
    for (const std::unique_ptr<Column>& column : m_columns) {
        kept.push_back(column->NewSums());
    }
    for (const Slice& slice : slices) {
        kept[slice.column].Add(slice.sums);
    }
    tasks.Run(m_columns.size(),
              [this, &kept](std::size_t i, unsigned) { m_columns[i]->DecideWith(kept[i]); });
}

void Profile::Share(std::size_t width) {
    const std::size_t each = m_columnsMemory / std::max<std::size_t>(width, 1);
    m_columnShare = each > Column::kColumnBytes ? each - Column::kColumnBytes : 0;
    m_shared = true;
}

void Profile::AddChunk(const ProfileChunk& chunk) {
    BeginChunk(chunk);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        MergeColumn(i, chunk);
    }
}

void Profile::BeginChunk(const ProfileChunk& chunk) {
    if (!m_shared && chunk.FirstWidth() != 0) {
        Share(chunk.FirstWidth());
    }
    if (chunk.HasHeader()) {
        const std::vector<std::string_view> fields(chunk.HeaderFields().begin(),
                                                   chunk.HeaderFields().end());
        Header(fields);
    }
    Widen(chunk.Columns().size());
    m_rows += chunk.Rows();
}

void Profile::MergeColumn(std::size_t column, const ProfileChunk& chunk) {
    if (column < chunk.Columns().size()) {
        const ProfileChunk::Tally& tally = chunk.Columns()[column];
        if (tally.resolved) {
            m_columns[column]->AddResolved(*tally.resolved, tally.empty);
        } else {
            m_columns[column]->AddCounted(tally.values, tally.empty);
        }
    } else {
        m_columns[column]->Add("", chunk.Rows());
    }
}

void Profile::BeginRows(const PartRows& rows) {
    // The columns a part widens the profile by count the rows before it as empty, and the
    // part's rows too short for them add their missing fields, as one thread would.
    Widen(rows.Width());
    m_rows += rows.Rows();
}

void Profile::MergeRows(std::size_t begin, std::size_t end, const PartRows& rows) {
    std::vector<Prepared> prepared(end - begin);
    for (std::size_t row = 0; row < rows.Rows(); ++row) {
        const std::size_t fields = std::min(rows.Fields(row), end);
        for (std::size_t i = begin; i < fields; ++i) {
            Prepared& field = prepared[i - begin];
            field.value = rows.Field(row, i);
            field.empty = Column::IsEmpty(field.value);
            field.hash = field.empty ? 0 : HashBytes(field.value);
            if (!field.empty) {
                m_columns[i]->Prefetch(field.hash);
            }
        }
        for (std::size_t i = begin; i < fields; ++i) {
            const Prepared& field = prepared[i - begin];
            if (field.empty) {
                m_columns[i]->Add(field.value, 1);
            } else {
                m_columns[i]->AddPrepared(field.value, field.hash);
            }
        }
        for (std::size_t i = std::max(begin, fields); i < end; ++i) {
            m_columns[i]->Add("", 1);
        }
    }
}

void Profile::Suggest(const Input& input, char given) {
    const char sniffed = csv::SniffDelimiter(input.Start(), input.StartIsWhole());
    const std::size_t fields = input::FieldsOfFirstRecord(input.Start(), sniffed);
    if (sniffed != given && fields > 1) {
        m_suggestedDelimiter = sniffed;
        m_suggestedColumns = fields;
    }
}

Column& Profile::AddColumn(std::string_view header, bool named) {
    m_columns.push_back(std::make_unique<Column>(m_model));
    m_headers.emplace_back(header);
    if (named) {
        m_columns.back()->Name(header);
    }
    return *m_columns.back();
}

// Columns that only later rows have count the rows before them as empty.
void Profile::Widen(std::size_t columns) {
    if (!m_shared) {
        Share(columns);
    }
    while (m_columns.size() < columns) {
        m_columns.push_back(std::make_unique<Column>(m_model));
        m_columns.back()->Bound(m_columnShare);
        m_columns.back()->Add("", m_rows);
        if (m_headers.size() < m_columns.size()) {
            m_headers.push_back(std::to_string(m_headers.size()));
        }
    }
}

void Profile::Header(const std::vector<std::string_view>& fields) {
    m_headers.assign(fields.begin(), fields.end());
    Widen(fields.size());
    if (!m_valuesOnly) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            m_columns[i]->Name(fields[i]);
        }
    }
}

void Profile::Row(const std::vector<std::string_view>& fields) {
    Widen(fields.size());
    // Each column's table is asked for before any is probed, so that the row's probes wait
    // for the memory together rather than in turn.
    m_prepared.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Prepared& field = m_prepared[i];
        field.value = TrimBlanks(fields[i]);
        field.empty = Column::IsEmpty(field.value);
        field.hash = field.empty ? 0 : HashBytes(field.value);
        if (!field.empty) {
            m_columns[i]->Prefetch(field.hash);
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Prepared& field = m_prepared[i];
        if (field.empty) {
            m_columns[i]->Add(fields[i], 1);
        } else {
            m_columns[i]->AddPrepared(field.value, field.hash);
        }
    }
    // A short row leaves its missing fields empty.
    for (std::size_t i = fields.size(); i < m_columns.size(); ++i) {
        m_columns[i]->Add("", 1);
    }
    ++m_rows;
}

}  // namespace tarnwick::kinds
