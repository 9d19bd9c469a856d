// The files a model's build reads and writes: folders, copies, tab-separated records and
// the values of a user's file. Every file a model or a build reads is read once, whatever
// kind of file it is (a FIFO too), and within caps, so that no input can grow without end.
#ifndef TARNWICK_KINDS_MODELFILES_H
#define TARNWICK_KINDS_MODELFILES_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::kinds {

// One line of a model's file, a list or a values file (one list entry, one value) holds at
// most this many bytes, and one such file at most kMaximumFile.
inline constexpr std::size_t kMaximumLine = std::size_t{1} << 20;
inline constexpr std::size_t kMaximumFile = std::size_t{64} << 20;

// Makes the folder and any missing folder above it.
void MakeFolder(const std::string& path);
// The bytes of a file. Throws KindsError: unopened (or "Cannot open file: <path>" when it is
// empty), "Cannot read file: <path>", "Line <n> of <path> is longer than 1048576 bytes" or
// "<path> is longer than 67108864 bytes", as soon as it is known.
std::string ReadFile(const std::string& path, const std::string& unopened = "");
// The lines of a file's bytes, each without its line feed and a carriage return before it.
std::vector<std::string_view> Lines(std::string_view bytes);
void WriteFile(const std::string& path, std::string_view bytes);
// The "FIRST<TAB>REST" records of a file, "#" comments and blank lines left out.
std::vector<std::pair<std::string, std::string>> ReadPairs(const std::string& path);
// The values of a user's file, one a line, blank lines left out.
std::vector<std::string> ValueLines(std::string_view bytes, const std::string& path);

}  // namespace tarnwick::kinds

#endif
