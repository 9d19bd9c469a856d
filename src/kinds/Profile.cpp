/*
 * Feeds the records of one CSV source into a column accumulator per field position. Read hands
 * this object to the reader as its sink, and the reader's Header and Row calls widen the column
 * list as needed. Every column has to account for the same number of rows, so a late column is
 * back-filled and a short row is padded with empty values.
 */
#include "kinds/Profile.h"

#include "kinds/CsvBytes.h"
#include "kinds/InputForm.h"

namespace tarnwick::kinds {

void Profile::Read(const std::string& path, const CsvOptions& options, bool valuesOnly,
                   const InputOptions& input, const Progress& progress) {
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
    CsvOptions read = options;
    // Lines the input has already taken are added, so 1 with 3 taken gives 4.
    read.firstLine = options.firstLine + source.LinesTaken();
    m_figures = CsvReader().ReadSource(source, path, read, *this);
    m_input = source.Figures();
    // A single column under a given delimiter hints that the delimiter does not fit the file.
    if (options.delimiter != 0 && m_columns.size() == 1) {
        Suggest(source, options.delimiter);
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
    while (m_columns.size() < columns) {
        m_columns.push_back(std::make_unique<Column>(m_model));
        // m_rows does not yet include the current row: after 5 rows a new column gets 5 empties,
        // then Row adds its field.
        m_columns.back()->Add("", m_rows);
        if (m_headers.size() < m_columns.size()) {
            m_headers.push_back(std::to_string(m_headers.size()));
        }
    }
}

void Profile::Header(const std::vector<std::string_view>& fields) {
    // Set before Widen, which would otherwise name these columns by their zero-based numbers.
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
    for (std::size_t i = 0; i < fields.size(); ++i) {
        m_columns[i]->Add(fields[i], 1);
    }
    // A short row leaves its missing fields empty.
    for (std::size_t i = fields.size(); i < m_columns.size(); ++i) {
        m_columns[i]->Add("", 1);
    }
    ++m_rows;
}

}  // namespace tarnwick::kinds
