/*
 * Reads and writes whole files and splits their bytes into lines, pairs or values. ReadFile takes
 * a file in blocks until its end and applies the caps as the bytes arrive; ReadPairs passes the
 * result through Lines, while ValueLines is given bytes its caller already holds and uses the path
 * for messages alone. Lines returns views into those bytes, which must outlive them, whereas pairs
 * and values are copies. Failures are thrown as KindsError.
 */
#include "kinds/model/ModelFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"

namespace tarnwick::kinds {

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;

// A descriptor closed however the reading ends.
class Descriptor {
  public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() {
        if (m_descriptor >= 0) {
            close(m_descriptor);
        }
    }
    // A copy would close the same descriptor a second time.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_descriptor; }

  private:
    int m_descriptor;
};

}  // namespace

void MakeFolder(const std::string& path) {
    // The search starts at 1 so that a leading slash does not yield an empty folder name. "a/b/c"
    // makes "a", "a/b" and "a/b/c", the last when no slash is left and substr takes the whole
    // path.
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

std::string ReadFile(const std::string& path, const std::string& unopened) {
    int opened;
    do {
        opened = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    // Owned before the checks below, so that each throw from here on closes it.
    const Descriptor file(opened);
    struct stat status {};
    // A directory can be opened for reading, hence the explicit test for one.
    if (opened < 0 || fstat(opened, &status) != 0 || S_ISDIR(status.st_mode)) {
        throw KindsError(unopened.empty() ? "Cannot open file: " + path : unopened);
    }
    std::string bytes;
    std::size_t lineStart = 0;
    std::size_t lines = 1;
    while (true) {
        const std::size_t at = bytes.size();
        // Grown by a block for read() to fill, then cut back to what came. The file's stated size
        // is not used, since a FIFO has none to give.
        bytes.resize(at + kBlock);
        ssize_t got;
        do {
            got = read(opened, &bytes[at], kBlock);
        } while (got < 0 && errno == EINTR);
        // Must come before the cast below, which would turn -1 into a huge size.
        if (got < 0) {
            throw KindsError("Cannot read file: " + path);
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        for (std::size_t i = at; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                lineStart = i + 1;
                ++lines;
            }
        }
        // The extra byte leaves room for a carriage return whose line feed has not arrived yet.
        if (bytes.size() - lineStart > kMaximumLine + 1) {
            throw KindsError("Line " + std::to_string(lines) + " of " + path + " is longer than " +
                             std::to_string(kMaximumLine) + " bytes");
        }
        if (bytes.size() > kMaximumFile) {
            throw KindsError(path + " is longer than " + std::to_string(kMaximumFile) + " bytes");
        }
        if (got == 0) {
            break;
        }
    }
    // The last line, or one just under the test above, whose carriage return may end it.
    for (std::string_view line : Lines(bytes)) {
        // This also finds a long line whose feed came in the block that took it past the cap: with
        // 1048000 bytes held and the feed 2000 bytes into the next block, lineStart has already
        // moved beyond those 1050000 bytes.
        if (line.size() > kMaximumLine) {
            const std::size_t number = static_cast<std::size_t>(
                std::count(bytes.cbegin(), bytes.cbegin() + (line.data() - bytes.data()), '\n') +
                1);
            throw KindsError("Line " + std::to_string(number) + " of " + path + " is longer than " +
                             std::to_string(kMaximumLine) + " bytes");
        }
    }
    return bytes;
}

std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    // A feed at the very end adds no empty line: "a\n" gives one line, "a\n\n" two.
    while (!bytes.empty()) {
        const std::size_t feed = bytes.find('\n');
        std::string_view line = bytes.substr(0, feed);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        bytes.remove_prefix(feed == std::string_view::npos ? bytes.size() : feed + 1);
    }
    return lines;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw KindsError("Cannot write file: " + path);
    }
}

std::vector<std::pair<std::string, std::string>> ReadPairs(const std::string& path) {
    const std::string bytes = ReadFile(path);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t number = 0;
    for (const std::string_view line : Lines(bytes)) {
        // Counted before comments and blank lines are skipped, so the number in the message is the
        // file's own.
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            throw KindsError("No tab in line " + std::to_string(number) + " of " + path);
        }
        // The first tab splits, and later ones stay in the second part: "a\tb\tc" gives "a" and
        // "b\tc".
        pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return pairs;
}

std::vector<std::string> ValueLines(std::string_view bytes, const std::string& path) {
    std::vector<std::string> values;
    for (const std::string_view line : Lines(bytes)) {
        if (line.find('\t') != std::string::npos) {
            throw KindsError("A value holds a tab in " + path + ": " +
                             std::string(line.substr(0, 80)));
        }
        // Trimmed for the test alone; a value keeps the blanks around it.
        if (!TrimBlanks(line).empty()) {
            values.emplace_back(line);
        }
    }
    return values;
}

}  // namespace tarnwick::kinds
