// The files a model's build reads and writes: folders, copies, tab-separated records and
// the values of a user's file.
#ifndef TARNWICK_KINDS_MODELFILES_H
#define TARNWICK_KINDS_MODELFILES_H

#include <string>
#include <utility>
#include <vector>

#include "kinds/ModelBuilder.h"

namespace tarnwick::kinds {

// Makes the folder and any missing folder above it.
void MakeFolder(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);
// The "FIRST<TAB>REST" records of a file, "#" comments and blank lines left out.
std::vector<std::pair<std::string, std::string>> ReadPairs(const std::string& path);
// The values of a user's file, one a line, blank lines left out.
std::vector<std::string> ReadLines(const std::string& path);
void WriteValues(const std::string& path, const std::vector<ModelBuilder::Labelled>& values);

}  // namespace tarnwick::kinds

#endif
