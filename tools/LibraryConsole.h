// Routes the library's standard output around each library call: the library writes its
// progress displays, warnings and summaries to file descriptor 1 itself, so the tool points
// that descriptor elsewhere for the length of the call.
#ifndef TARNWICK_TOOLS_LIBRARYCONSOLE_H
#define TARNWICK_TOOLS_LIBRARYCONSOLE_H

#include <functional>
#include <string>

namespace tarnwick_tool {

struct ConsoleChoice {
    bool quiet = false;     // drop everything the library writes to standard output
    bool progress = false;  // keep the progress displays even where they go to no terminal
    // The descriptor that receives what is kept: standard output, or standard error (2) when
    // standard output carries a file or JSON.
    int target = 1;
};

class LibraryConsole {
  public:
    explicit LibraryConsole(ConsoleChoice choice) : m_choice(choice) {}

    // Runs one library call with the library's standard output routed; returns what the
    // call returned. Nothing that is kept is lost or moved out of its order: when standard
    // error goes to the same file as what is kept, it takes the same road.
    bool Run(const std::function<bool()>& call);

    // Runs one library call and keeps what it writes to standard output in text, for the
    // caller to sum up; only its progress displays go on, where Run would keep them. Nothing
    // is kept under --quiet.
    bool RunCapturing(const std::function<bool()>& call, std::string& text);

    // The error of the first write of kept output to standard output that failed, or 0.
    int StandardOutputError() const { return m_standardOutputError; }

  private:
    bool RunSilenced(const std::function<bool()>& call);
    bool RunThroughPipe(const std::function<bool()>& call, bool filter, std::string* capture);
    void Forward(int from, int to, bool filter, std::string* capture, bool showDisplays);

    ConsoleChoice m_choice;
    int m_standardOutputError = 0;
};

// Gives the standard descriptors that are closed a stand-in that fails every transfer (writes
// on 1 and 2, reads on 0), so that no file the tool opens later takes their place and is taken
// for them: a closed standard output then fails like any other that cannot be written.
void HoldClosedStandardDescriptors();

// Flushes the tool's standard output and reports, once, a write to it that failed (also one
// of the library's output that the console forwarded). False when one failed.
bool FinishStandardOutput(const LibraryConsole& console);
// The same for a command that made no library call.
bool FinishStandardOutput();

// Whether a write to standard output has failed so far, without flushing; reports it once.
bool StandardOutputFailed();

// Reports, once, that a write to standard output failed with the error number; false.
bool ReportStandardOutputError(int error);

// Whether standard output was a pipe whose reader has gone. The tool ignores SIGPIPE so that
// it can clean up (its private folder) and then ends by that signal, as filters do.
bool StandardOutputBroken();

}  // namespace tarnwick_tool

#endif
