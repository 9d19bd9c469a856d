// The columns written as a Table Schema, and checked against one.
#include "ColumnsSchema.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "Commands.h"
#include "LibraryConsole.h"

namespace tarnwick_tool {

// An empty file is read as an empty schema and still returns true: copying nothing sets the fail
// state on text, not on in. The caller's schema is assigned only after the read succeeded, so a
// failure leaves it as it was.
bool ReadSchema(const std::string& path, std::string& schema) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    if (!in || in.bad()) {
        std::cerr << "tarnwick: Cannot read the schema " << path << '\n';
        return false;
    }
    schema = text.str();
    return true;
}

int WriteSchema(Profile& profile) {
    std::string schema;
    if (!profile.Schema(schema)) {
        return kExitLibraryFailure;
    }
    std::cout << schema;
    // The status waits for FinishStandardOutput, so output that could not be finished ends as a
    // failure even though the schema itself was made.
    const LibraryConsole console(ConsoleChoice{});
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

int CheckSchema(Profile& profile, const ColumnsOptions& options, const std::string& schema) {
    std::vector<std::string> failures;
    if (!profile.Check(schema, failures)) {
        return kExitLibraryFailure;
    }
    for (const std::string& failure : failures) {
        std::cout << failure << '\n';
    }
    if (failures.empty()) {
        std::cout << "The " << profile.Rows().size() << " columns of " << options.file
                  << " hold the schema " << options.check << ".\n";
    }
    const LibraryConsole console(ConsoleChoice{});
    if (!FinishStandardOutput(console)) {
        return kExitLibraryFailure;
    }
    // Columns that no longer hold give the same status as a failure of the library, so a script
    // cannot tell the two apart by status alone.
    return failures.empty() ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace tarnwick_tool
