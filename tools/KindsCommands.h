// The commands over the kinds library: columns names the kind of each column of a CSV file,
// kind the likeliest kinds of single values; both explain what they find. Each Run returns the
// process's exit status.
#ifndef TARNWICK_TOOLS_KINDSCOMMANDS_H
#define TARNWICK_TOOLS_KINDSCOMMANDS_H

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick_tool {

struct ColumnsOptions {
    std::string file;              // a CSV file, or - for standard input
    std::string format = "table";  // table, tsv, csv or json (JSON Lines)
    std::string delimiter;         // empty: sniffed by the library
    bool noHeader = false;
    bool valuesOnly = false;   // columns judged by their values alone, not also their headers
    std::uint64_t sample = 0;  // 0: every row
    std::string kindsFolder;   // empty: the shipped model
    std::string explain;       // a column (header text or 0-based index) to explain
    bool explaining = false;   // --explain given (its column may be the empty header)
    std::string encoding;      // empty: UTF-8, or what a byte order mark says
    std::uint64_t skipRows = 0;
    bool keepComments = false;  // lines beginning with # before the header are data
    bool progress = false;      // the reading's progress shown even where standard error is no
                                // terminal
    bool quiet = false;         // nor where it is one
    bool schema = false;        // write the columns' Table Schema instead of their profile
    std::string check;          // a Table Schema to check the columns against, or empty
    unsigned threads = 0;       // 0: the cores available
    unsigned memory = 64;       // MiB shared by the columns and the reading
};

struct KindOptions {
    std::vector<std::string> values;  // empty: one value per line of standard input
    int top = 3;
    bool keyed = false;          // each value is KEY<TAB>VALUE; the key is printed first
    std::string format = "tsv";  // tsv, csv or json (JSON Lines)
    std::string kindsFolder;     // empty: the shipped model
    bool explain = false;        // each value's tests weighed for its kind against another
    std::string against;         // that other kind's id (- or none: no kind); empty: runner-up
    bool formatGiven = false;
};

void ConfigureColumns(CLI::App* command, ColumnsOptions& options);
void ConfigureKind(CLI::App* command, KindOptions& options);
int RunColumns(const ColumnsOptions& options);
int RunKind(const KindOptions& options);

}  // namespace tarnwick_tool

#endif
