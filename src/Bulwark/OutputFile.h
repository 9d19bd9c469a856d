// A text file written with every failure noticed: a write that did not reach the file is
// reported when it is flushed or closed.
#ifndef TARNWICK_BULWARK_OUTPUTFILE_H
#define TARNWICK_BULWARK_OUTPUTFILE_H

#include <cstdio>
#include <string>
#include <string_view>

namespace tarnwick {

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates or empties the file, or opens it for appending. A FIFO without a reader waits
    // here for one.
    bool Open(const std::string& path, bool append = false);
    // From now on everything written is also kept, for a caller that uses what it wrote
    // without reading it back from a path that may not give it again (a pipe, a device).
    void KeepCopy() { m_keepCopy = true; }
    const std::string& Copy() const { return m_copy; }
    void Write(std::string_view text);
    // False when anything written so far failed to reach the file.
    bool Flush();
    // False when anything written failed or the file could not be closed.
    bool Close();

  private:
    std::FILE* m_file = nullptr;
    bool m_keepCopy = false;
    std::string m_copy;
};

// Flushes or closes a written file, trapping "Cannot write file: " and the path when anything
// written did not reach it.
void FlushWritten(OutputFile& file, const std::string& path);
void CloseWritten(OutputFile& file, const std::string& path);

}  // namespace tarnwick

#endif
