/*
 * Copies the id and name of each kind out of the library when the model is opened, so later
 * lookups answer from memory. Rows are built apart from the model: Add appends fields to one
 * buffer and Take hands it over as a finished line. The remaining functions serve option parsing
 * and keyed input.
 */
#include "KindsModel.h"

#include <iostream>

#include "Json.h"
#include "KindsCommands.h"

namespace tarnwick_tool {

KindsModel::~KindsModel() {
    TarnwickKindsClose(&m_model);
}

// Call it once per object: the handle is replaced and the kinds are appended to those already
// held. When a step after the opening fails, the handle stays for the destructor to close.
bool KindsModel::Open(const std::string& folder) {
    if (TarnwickKindsOpen(folder.empty() ? nullptr : folder.c_str(), &m_model) != 0) {
        return false;
    }
    int count = 0;
    if (TarnwickKindsCount(m_model, &count) != 0) {
        return false;
    }
    // Filled in ascending order, so a kind's index is also its position in both vectors.
    for (int kind = 0; kind < count; ++kind) {
        const char* id = nullptr;
        const char* name = nullptr;
        if (TarnwickKindsDescribe(m_model, kind, &id, &name) != 0) {
            return false;
        }
        // Copied: the library's texts last only until the model's next call.
        m_ids.emplace_back(id);
        m_names.emplace_back(name);
    }
    return true;
}

const std::string& KindsModel::Id(int kind) const {
    return kind >= 0 && static_cast<std::size_t>(kind) < m_ids.size() ? m_ids[kind] : m_none;
}

const std::string& KindsModel::Name(int kind) const {
    return kind >= 0 && static_cast<std::size_t>(kind) < m_names.size() ? m_names[kind] : m_none;
}

DelimitedRow& DelimitedRow::Add(std::string_view text) {
    // The flag marks the first field, not an empty line: an empty field followed by x must give
    // ",x" in CSV.
    if (!m_first) {
        m_line += m_csv ? ',' : '\t';
    }
    m_first = false;
    if (m_csv) {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
            m_line += text;
            return *this;
        }
        m_line += '"';
        for (char c : text) {
            m_line += c;
            if (c == '"') {
                m_line += '"';
            }
        }
        m_line += '"';
        return *this;
    }
    for (char c : text) {
        switch (c) {
            // Escaping the backslash too keeps a backslash followed by n apart from a line feed.
            case '\\':
                m_line += "\\\\";
                break;
            case '\t':
                m_line += "\\t";
                break;
            case '\n':
                m_line += "\\n";
                break;
            case '\r':
                m_line += "\\r";
                break;
            default:
                m_line += c;
        }
    }
    return *this;
}

std::string DelimitedRow::Take() {
    std::string line = std::move(m_line);
    line += '\n';
    m_line.clear();
    m_first = true;
    return line;
}

std::string ExactNumber(double number) {
    return JsonNumber(number);
}

void AddKindsOptions(CLI::App* command, std::string& folder) {
    // CLI11 writes into folder while parsing, so the caller's string must outlive the parse.
    command
        ->add_option("--kinds", folder,
                     "Model folder to use instead of the shipped model (a manifest.tsv, the "
                     "trained network and its lists)")
        ->type_name("FOLDER");
    CLI::Option* quiet = command->add_flag("-q,--quiet",
                                           "Taken as by every command; the kinds library prints "
                                           "no progress, warnings or summaries");
    command->add_flag("--progress", "Taken as by every command")->excludes(quiet);
}

bool SplitKeyed(const KindOptions& options, const std::string& text, std::string& key,
                std::string& value) {
    if (!options.keyed) {
        value = text;
        return true;
    }
    const std::size_t tab = text.rfind('\t');
    if (tab == std::string::npos) {
        // Rows printed so far come out before the message when both streams reach one terminal.
        std::cout.flush();
        std::cerr << "tarnwick: stopped at a line without a tab between key and value: " << text
                  << '\n';
        return false;
    }
    key = text.substr(0, tab);
    value = text.substr(tab + 1);
    return true;
}

}  // namespace tarnwick_tool
