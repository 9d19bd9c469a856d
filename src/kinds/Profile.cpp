#include "kinds/Profile.h"

namespace tarnwick::kinds {

void Profile::Read(const std::string& path, const CsvOptions& options, bool valuesOnly) {
    m_valuesOnly = valuesOnly;
    CsvReader reader;
    m_figures = reader.Read(path, options, *this);
}

// Columns that only later rows have count the rows before them as empty.
void Profile::Widen(std::size_t columns) {
    while (m_columns.size() < columns) {
        m_columns.push_back(std::make_unique<Column>(m_model));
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
