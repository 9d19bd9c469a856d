// What the kinds commands share: the model, opened and closed with the object, with the ids
// and names of its kinds, and the fields of their TSV and CSV rows.
#ifndef TARNWICK_TOOLS_KINDSMODEL_H
#define TARNWICK_TOOLS_KINDSMODEL_H

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tarnwick/kinds.h"

namespace tarnwick_tool {

class KindsModel {
  public:
    KindsModel() = default;
    ~KindsModel();
    KindsModel(const KindsModel&) = delete;
    KindsModel& operator=(const KindsModel&) = delete;

    // Opens the model folder (empty: the shipped model); false when the library refused it
    // and wrote its message.
    bool Open(const std::string& folder);
    TarnwickKinds* Handle() const { return m_model; }
    // The id and readable name of a kind index; empty for TARNWICK_NO_KIND.
    const std::string& Id(int kind) const;
    const std::string& Name(int kind) const;

  private:
    TarnwickKinds* m_model = nullptr;
    std::vector<std::string> m_ids;
    std::vector<std::string> m_names;
    std::string m_none;
};

// A row of TSV or CSV output, built field by field and written at once.
class DelimitedRow {
  public:
    explicit DelimitedRow(bool csv) : m_csv(csv) {}
    // A TSV field escapes backslash, tab, line feed and carriage return as \\ \t \n \r; a
    // CSV field is quoted when it holds a comma, a quote or a line end.
    DelimitedRow& Add(std::string_view text);
    // Ends the row and gives it, then starts the next one.
    std::string Take();

  private:
    bool m_csv;
    bool m_first = true;
    std::string m_line;
};

struct KindOptions;

// A line's key and value: with --keyed the value is the last field, so a key may hold tabs
// of its own. False, with the message, for a keyed line without a tab.
bool SplitKeyed(const KindOptions& options, const std::string& text, std::string& key,
                std::string& value);

// The shortest decimal text that reads back as the same double (as JSON writes it).
std::string ExactNumber(double number);

// The options of both commands: --kinds FOLDER, and --quiet and --progress, which every
// command of the tool takes (the kinds library writes nothing to standard output, so they
// change nothing here).
void AddKindsOptions(CLI::App* command, std::string& folder);

}  // namespace tarnwick_tool

#endif
