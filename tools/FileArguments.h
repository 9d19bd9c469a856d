// File arguments as the tool takes them: "-" names standard input or standard output, the
// private folder, the lines of an input and how messages name an argument.
#ifndef TARNWICK_TOOLS_FILEARGUMENTS_H
#define TARNWICK_TOOLS_FILEARGUMENTS_H

#include <memory>
#include <string>

#include "Interruption.h"

namespace tarnwick_tool {

// The argument that stands for standard input or standard output.
extern const char* const kStandardStream;

// The path the library opens for an input argument.
std::string InputPath(const std::string& argument);

// A folder of the tool's own (mode 0700), removed with everything in it on destruction.
class TemporaryFolder {
  public:
    TemporaryFolder() = default;
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Creates the folder on the first call; false, with a message, when it cannot be made.
    // An interruption removes it.
    bool Create();
    // The path of a file named name in the folder; Create must have succeeded.
    std::string PathOf(const std::string& name) const;

  private:
    std::string m_path;
    std::unique_ptr<RemovedOnInterruption> m_leftover;
};

// Reads the lines of an input (a path, or "-" for standard input) once, front to back, with
// a bound on the length of a line so that an endless source such as /dev/zero ends in an
// error instead of taking all memory. Lines end in LF; a CR before it is dropped.
class LineReader {
  public:
    // label names the argument in messages (SAMPLES, NETWORK); "-" is "standard input".
    LineReader(const std::string& argument, const std::string& label);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False, with a message, when the input cannot be opened.
    bool Open();
    // The next line; false at the end or, with a message, on a failure (see Failed).
    bool Next(std::string& line);
    bool Failed() const { return m_failed; }
    long LineNumber() const { return m_lineNumber; }
    // Whether the last line read ended in a line end (a file cut short may not).
    bool LineEnded() const { return m_lineEnded; }

  private:
    bool Fill();
    std::string m_argument;
    std::string m_label;
    int m_fd = -1;
    std::string m_buffer;
    std::size_t m_start = 0;
    bool m_end = false;
    bool m_failed = false;
    long m_lineNumber = 0;
    bool m_lineEnded = true;
};

// How messages call an argument: "standard input" for "-", else LABEL 'argument'.
std::string ArgumentName(const std::string& label, const std::string& argument);

// "tarnwick: " what, ": " path when one is given, and the reason of the error number.
void ReportFileError(const std::string& what, const std::string& path, int error);

// Writes text to a new file of its own; false, with a message, when that fails.
bool WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace tarnwick_tool

#endif
