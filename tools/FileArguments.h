// File arguments as the tool takes them: "-" names standard input or standard output, and
// outputs that cannot be written and read back by path go through a private folder.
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

// An output file of the library (TRAINED, RESULT), whole or not at all. A regular file, or a
// path where none is yet, is written as a temporary file beside it and renamed over it only
// when the call succeeded, so that a failure or an interruption leaves the previous file as
// it was and two runs into one path leave one whole file. The library reads a trained file
// back after writing it, and the tool reads a result file back for its summary; a path that
// cannot be renamed into (a pipe, a FIFO, a device), standard output ("-") and any path that
// names the tool's standard output are therefore written into the private folder first and
// copied to their place afterwards, so that nothing ever opens a pipe for reading.
class OutputFile {
  public:
    // label names the argument in messages (TRAINED, RESULT).
    OutputFile(const std::string& argument, const std::string& label, TemporaryFolder& folder,
               const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False, with a message, when the temporary file or the private folder it needs cannot
    // be made.
    bool Prepare();
    // Where the library writes, and where the tool reads back what it wrote.
    const std::string& LibraryPath() const { return m_libraryPath; }
    bool ToStandardOutput() const { return m_toStandardOutput; }
    // Puts what the library wrote in the file's place when the call succeeded; after a
    // failure the previous file stays (a pipe gets what was written as far as it got).
    // False, with a message, when that fails or the call failed.
    bool Deliver(bool succeeded);

  private:
    enum class Road { Direct, Beside, ThroughFolder };

    bool PrepareBeside();
    bool DeliverBeside(bool succeeded);
    bool DeliverThroughFolder() const;
    void Forget();

    std::string m_argument;
    std::string m_label;
    TemporaryFolder& m_folder;
    std::string m_name;
    std::string m_libraryPath;
    std::string m_target;  // the file renamed over, symbolic links followed
    bool m_toStandardOutput = false;
    bool m_hadFile = false;
    Road m_road = Road::Beside;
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

// Writes text to a new file of its own; false, with a message, when that fails.
bool WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace tarnwick_tool

#endif
