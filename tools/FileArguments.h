// File arguments as the tool takes them: "-" names standard input or standard output, and
// outputs that cannot be written and read back by path go through a private folder.
#ifndef TARNWICK_TOOLS_FILEARGUMENTS_H
#define TARNWICK_TOOLS_FILEARGUMENTS_H

#include <string>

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
    bool Create();
    // The path of a file named name in the folder; Create must have succeeded.
    std::string PathOf(const std::string& name) const;

  private:
    std::string m_path;
};

// An output file of the library. The library reads a trained file back after writing it, and
// the tool reads a result file back for its summary; a path that is no regular file (a pipe,
// a FIFO, a device), standard output ("-") and any path that names the tool's standard output
// are therefore written into the private folder first and copied to their place afterwards,
// so that nothing ever opens a pipe for reading.
class OutputFile {
  public:
    OutputFile(const std::string& argument, TemporaryFolder& folder, const std::string& name);

    // False, with a message, when the private folder it needs cannot be made.
    bool Prepare();
    // Where the library writes, and where the tool reads back what it wrote.
    const std::string& LibraryPath() const { return m_libraryPath; }
    bool ToStandardOutput() const { return m_toStandardOutput; }
    // Copies what the library wrote to the file's place; false, with a message, when that
    // fails. Does nothing for a path the library wrote itself.
    bool Deliver() const;

  private:
    std::string m_argument;
    TemporaryFolder& m_folder;
    std::string m_name;
    std::string m_libraryPath;
    bool m_toStandardOutput = false;
    bool m_throughFolder = false;
};

// Reads the lines of an input (a path, or "-" for standard input) once, front to back, with
// a bound on the length of a line so that an endless source such as /dev/zero ends in an
// error instead of taking all memory. Lines end in LF; a CR before it is dropped.
class LineReader {
  public:
    explicit LineReader(const std::string& argument);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False, with a message, when the input cannot be opened.
    bool Open();
    // The next line; false at the end or, with a message, on a failure (see Failed).
    bool Next(std::string& line);
    bool Failed() const { return m_failed; }
    long LineNumber() const { return m_lineNumber; }

  private:
    bool Fill();
    std::string Name() const;  // how messages call the input

    std::string m_argument;
    int m_fd = -1;
    std::string m_buffer;
    std::size_t m_start = 0;
    bool m_end = false;
    bool m_failed = false;
    long m_lineNumber = 0;
};

// Writes text to a new file of its own; false, with a message, when that fails.
bool WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace tarnwick_tool

#endif
