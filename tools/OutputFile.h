// The trained file and the result file as the tool writes them.
#ifndef TARNWICK_TOOLS_OUTPUTFILE_H
#define TARNWICK_TOOLS_OUTPUTFILE_H

#include <memory>
#include <string>

#include "FileArguments.h"
#include "Interruption.h"

namespace tarnwick_tool {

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

}  // namespace tarnwick_tool

#endif
