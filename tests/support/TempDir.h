// A folder of its own for each test, removed with everything in it at the end.
#ifndef TARNWICK_TESTS_TEMPDIR_H
#define TARNWICK_TESTS_TEMPDIR_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tarnwick::testing {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        m_path = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::string Path(const std::string& name) const { return (m_path / name).string(); }

    // The text with every "@" replaced by the folder's path and a separator.
    std::string Expand(std::string text) const {
        const std::string folder = Path("");
        for (std::string::size_type at = 0; (at = text.find('@', at)) != std::string::npos;) {
            text.replace(at, 1, folder);
            at += folder.size();
        }
        return text;
    }

    std::string Write(const std::string& name, const std::string& content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }

    // The file's bytes; empty for anything that is not a readable file.
    static std::string Read(const std::string& path) {
        if (!std::filesystem::is_regular_file(path)) {
            return std::string();
        }
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path m_path;
};

}  // namespace tarnwick::testing

#endif
