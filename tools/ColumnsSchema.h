// The columns command's Table Schema: the columns written as one (--schema), or checked
// against one read from a file (--check).
#ifndef TARNWICK_TOOLS_COLUMNSSCHEMA_H
#define TARNWICK_TOOLS_COLUMNSSCHEMA_H

#include <string>

#include "ColumnsProfile.h"
#include "KindsCommands.h"

namespace tarnwick_tool {

// The schema file's text; false, with the message written, when it cannot be read.
bool ReadSchema(const std::string& path, std::string& schema);

// The profile's schema on standard output; the exit status.
int WriteSchema(Profile& profile);

// What no longer holds, one line each on standard output, and status 1; a line that all holds
// and status 0 otherwise.
int CheckSchema(Profile& profile, const ColumnsOptions& options, const std::string& schema);

}  // namespace tarnwick_tool

#endif
