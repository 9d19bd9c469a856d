/*
 * Prepares folders and moves files and tab-separated text between disk and memory, throwing
 * KindsError with the path when a file cannot be opened. The two readers differ in what they skip:
 * ReadPairs drops lines that start with "#", while ReadLines keeps them as values. ReadLines
 * refuses tabs, since WriteValues puts a tab between a kind and its value and escapes nothing.
 */
#include "kinds/ModelFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "kinds/KindsError.h"
#include "kinds/Text.h"

namespace tarnwick::kinds {

void MakeFolder(const std::string& path) {
    // The search starts at 1 so that a leading slash does not yield an empty folder name: "/a/b"
    // makes "/a", then "/a/b".
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            throw KindsError("Cannot make folder: " + folder + ": " + std::strerror(errno));
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

void CopyFile(const std::string& from, const std::string& to) {
    // A model built over its own folder keeps its files: opening one for writing would empty
    // the very file being copied.
    struct stat source;
    struct stat target;
    // Device and inode also match when the two paths are spelled differently or linked. If either
    // stat fails, as for a target not there yet, the copy goes ahead.
    if (stat(from.c_str(), &source) == 0 && stat(to.c_str(), &target) == 0 &&
        source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
        return;
    }
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        throw KindsError("Cannot open file: " + from);
    }
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    out.close();
    if (!out) {
        throw KindsError("Cannot write file: " + to);
    }
}

std::vector<std::pair<std::string, std::string>> ReadPairs(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw KindsError("Cannot open file: " + path);
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string line;
    std::size_t number = 0;
    while (std::getline(file, line)) {
        // Skipped lines count too, so the error names the line as an editor numbers it.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            throw KindsError("No tab in line " + std::to_string(number) + " of " + path);
        }
        // Only the first tab splits: "a<TAB>b<TAB>c" gives "a" and "b<TAB>c".
        pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return pairs;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw KindsError("Cannot open file: " + path);
    }
    std::vector<std::string> values;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find('\t') != std::string::npos) {
            throw KindsError("A value holds a tab in " + path + ": " + line.substr(0, 80));
        }
        // Trimming only decides whether the line is blank; the value is kept with its own blanks.
        if (!TrimBlanks(line).empty()) {
            values.push_back(line);
        }
    }
    if (file.bad()) {
        throw KindsError("Cannot read file: " + path);
    }
    return values;
}

void WriteValues(const std::string& path, const std::vector<ModelBuilder::Labelled>& values) {
    std::ofstream file(path, std::ios::binary);
    for (const ModelBuilder::Labelled& value : values) {
        file << value.kind << "\t" << value.value << "\n";
    }
    if (!file) {
        throw KindsError("Cannot write file: " + path);
    }
}

}  // namespace tarnwick::kinds
