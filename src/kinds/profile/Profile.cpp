#include "kinds/profile/Profile.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "kinds/base/Text.h"
#include "kinds/csv/CsvBytes.h"
#include "kinds/csv/CsvSource.h"
#include "kinds/csv/InputForm.h"
#include "kinds/profile/ProfileChunk.h"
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
    const unsigned threads = ThreadsOf(settings);
    // A sample stops at a row that only one reading knows.
    if (threads == 1 || options.sampleRows != 0) {
        m_figures = CsvReader().ReadSource(source, path, read, *this);
    } else {
        m_figures = ThreadedRead(*this, threads, settings.partBytes, readingMemory / 2)
                        .Run(source, path, read);
        DecideOn(threads);
    }
    m_input = source.Figures();
    if (options.delimiter != 0 && m_columns.size() == 1) {
        Suggest(source, options.delimiter);
    }
}

// Every column classifies its kept values with a state of its own over the one model, so the
// columns are decided on all the threads at once, each column on one of them.
void Profile::DecideOn(unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> errors(threads);
    const auto decide = [this, &next, &errors](unsigned thread) {
        try {
            for (std::size_t i = next++; i < m_columns.size(); i = next++) {
                m_columns[i]->Decide();
            }
        } catch (...) {
            errors[thread] = std::current_exception();
            next = m_columns.size();
        }
    };
    {
        std::vector<std::thread> helpers;
        // The helpers are joined however this thread leaves.
        struct Joined {
            std::vector<std::thread>& threads;
            ~Joined() {
                for (std::thread& thread : threads) {
                    thread.join();
                }
            }
        } joined{helpers};
        for (unsigned thread = 1; thread < threads && thread < m_columns.size(); ++thread) {
            helpers.emplace_back(decide, thread);
        }
        decide(0);
    }
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

void Profile::Share(std::size_t width) {
    const std::size_t each = m_columnsMemory / std::max<std::size_t>(width, 1);
    m_columnShare = each > Column::kColumnBytes ? each - Column::kColumnBytes : 0;
    m_shared = true;
}

void Profile::AddChunk(const ProfileChunk& chunk) {
    if (!m_shared && chunk.FirstWidth() != 0) {
        Share(chunk.FirstWidth());
    }
    if (chunk.HasHeader()) {
        const std::vector<std::string_view> fields(chunk.HeaderFields().begin(),
                                                   chunk.HeaderFields().end());
        Header(fields);
    }
    Widen(chunk.Columns().size());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i < chunk.Columns().size()) {
            const ProfileChunk::Tally& tally = chunk.Columns()[i];
            m_columns[i]->AddCounted(tally.values, tally.empty);
        } else {
            m_columns[i]->Add("", chunk.Rows());
        }
    }
    m_rows += chunk.Rows();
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
