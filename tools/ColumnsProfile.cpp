/*
 * Runs the library's CSV profile over a file and copies out what the outputs show. Read comes
 * first: it fills m_profile, the figures and m_columns, the bound of every later pass over the
 * columns. EachRow then builds one row at a time through ReadRow and ReadStatistics, hands it to a
 * callback and rebuilds m_capped on the way; ReadRows is the same pass with a callback that keeps
 * the rows. Column, Schema and Check ask the same m_profile again.
 */
#include "ColumnsProfile.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "Interruption.h"
#include "ReadingProgress.h"

namespace tarnwick_tool {

// The delimiter as the command line spells it: one character, or \t or tab for a tab.
bool ParseDelimiter(const std::string& text, char& delimiter) {
    // The first spelling is two characters, a backslash and a t. A real tab character is taken by
    // the single-character case below.
    if (text == "\\t" || text == "tab") {
        delimiter = '\t';
        return true;
    }
    // The quote and the line ends already have a meaning in CSV, so they cannot separate fields.
    // The size is in bytes, so a character of several UTF-8 bytes is refused too. On false,
    // delimiter is left as it was.
    if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') {
        return false;
    }
    delimiter = text[0];
    return true;
}

Profile::~Profile() {
    TarnwickProfileDestroy(&m_profile);
}

bool Profile::Read(KindsModel& model, const ColumnsOptions& options) {
    // Zeroed, so that a field not set below, such as the delimiter when the option is empty, goes
    // in as 0.
    TarnwickCsvOptions csv{};
    csv.size = sizeof csv;
    if (!options.delimiter.empty()) {
        ParseDelimiter(options.delimiter, csv.delimiter);
    }
    csv.noHeader = options.noHeader ? 1 : 0;
    csv.valuesOnly = options.valuesOnly ? 1 : 0;
    csv.sampleRows = options.sample;
    csv.encoding = options.encoding.c_str();
    csv.skipRows = options.skipRows;
    csv.keepComments = options.keepComments ? 1 : 0;
    // Clamped before the cast, as an unsigned count above INT_MAX would not fit an int.
    csv.threads = static_cast<int>(std::min<unsigned>(options.threads, INT_MAX));
    csv.memory = options.memory;
    // Quiet wins over everything; otherwise progress shows when asked for or when standard error
    // is a terminal.
    ReadingProgress progress(!options.quiet && (options.progress || isatty(STDERR_FILENO) != 0));
    progress.Attach(csv);
    const int status = TarnwickProfileCsv(model.Handle(), options.file.c_str(), &csv, &m_profile);
    progress.Finish();
    // Looked at before status, so that an interrupted reading is dealt with as a signal and not
    // returned as a plain failure.
    if (const int signal = progress.Interruption(); signal != 0) {
        EndBy(signal);
    }
    // The order matters: the later calls need the profile the first one made, and && stops at the
    // first that fails.
    return status == 0 && TarnwickProfileFigures(m_profile, &m_figures, &m_columns) == 0 &&
           TarnwickProfileInput(m_profile, &m_input) == 0 &&
           TarnwickProfileMemory(m_profile, &m_cutRecords, nullptr) == 0;
}

bool Profile::ReadRows() {
    return EachRow([this](const ColumnRow& row) {
        // Copied, because EachRow refills the same ColumnRow for the next column.
        m_rows.push_back(row);
        return true;
    });
}

bool Profile::EachRow(const std::function<bool(const ColumnRow&)>& take) {
    // Cleared so that a second pass does not list the capped columns twice.
    m_capped.clear();
    ColumnRow row;
    for (int i = 0; i < m_columns; ++i) {
        if (!ReadRow(i, row)) {
            return false;
        }
        // Noted before take is called, so a column at which take stops is still in the list.
        if (row.summary.distinctCapped) {
            m_capped.push_back(i);
        }
        if (!take(row)) {
            return false;
        }
    }
    return true;
}

TarnwickColumn* Profile::Column(int i) {
    const char* header = nullptr;
    std::size_t headerLength = 0;
    TarnwickColumn* column = nullptr;
    return TarnwickProfileColumn(m_profile, i, &header, &headerLength, &column) == 0 ? column
                                                                                     : nullptr;
}

bool Profile::Schema(std::string& schema) {
    const char* text = nullptr;
    std::size_t length = 0;
    if (TarnwickProfileSchema(m_profile, &text, &length) != 0) {
        return false;
    }
    schema.assign(text, length);
    return true;
}

// The result tells only whether the check ran. A schema that no longer holds still returns true,
// with its failures appended to the caller's list.
bool Profile::Check(const std::string& schema, std::vector<std::string>& failures) {
    int count = 0;
    if (TarnwickProfileCheck(m_profile, schema.data(), schema.size(), &count) != 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const char* text = nullptr;
        std::size_t length = 0;
        if (TarnwickProfileFailure(m_profile, i, &text, &length) != 0) {
            return false;
        }
        failures.emplace_back(text, length);
    }
    return true;
}

bool Profile::ReadRow(int i, ColumnRow& row) {
    // The caller may pass a row already used, as EachRow does. Without the reset, examples and
    // lists would be appended to those of the column before.
    row = ColumnRow();
    row.index = i;
    const char* header = nullptr;
    std::size_t headerLength = 0;
    TarnwickColumn* column = nullptr;
    // The first call sets column, which the next two use, so they have to stay in this order.
    if (TarnwickProfileColumn(m_profile, i, &header, &headerLength, &column) != 0 ||
        TarnwickColumnFigures(column, &row.summary) != 0 ||
        TarnwickColumnJudgement(column, &row.closest, &row.closestProbability, &row.against) != 0) {
        return false;
    }
    row.header.assign(header, headerLength);
    for (int example = 0; example < row.summary.examples; ++example) {
        const char* value = nullptr;
        std::size_t length = 0;
        if (TarnwickColumnExample(column, example, &value, &length) != 0) {
            return false;
        }
        row.examples.emplace_back(value, length);
    }
    return ReadStatistics(column, row.summary.kind, row.statistics);
}

bool ReadStatistics(TarnwickColumn* column, int kind, ColumnStatisticsRow& row) {
    if (TarnwickColumnStatistics(column, kind, &row.stats) != 0) {
        return false;
    }
    // A null minimum is how the library says that the column has no range.
    row.hasRange = row.stats.minimum != nullptr;
    if (row.hasRange) {
        row.minimum.assign(row.stats.minimum, row.stats.minimumLength);
        row.maximum.assign(row.stats.maximum, row.stats.maximumLength);
    }
    // The texts are copied: the library's stay valid only until the column's next call.
    row.stats.minimum = nullptr;
    // Cleared so that a row kept for later holds no pointer into the library; from here hasRange
    // tells whether there is a range.
    row.stats.maximum = nullptr;
    for (int list = 0; list < TARNWICK_LISTS; ++list) {
        for (int i = 0; i < row.stats.entries[list]; ++i) {
            const char* text = nullptr;
            std::size_t length = 0;
            std::uint64_t count = 0;
            if (TarnwickColumnStatisticsEntry(column, list, i, &text, &length, &count) != 0) {
                return false;
            }
            row.lists[list].emplace_back(std::string(text, length), count);
        }
    }
    return true;
}

}  // namespace tarnwick_tool
