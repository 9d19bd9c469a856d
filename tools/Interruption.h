// SIGINT and SIGTERM end the tool as they would any program, but only after it has removed
// the files of its own that the run leaves (its private folder, the temporary file beside an
// output) and said what is left of the outputs. One thread of its own waits for them, so the
// clean-up may do what a signal handler could not; it first stops the other threads where they
// stand, so that the library cannot make a file again once it is removed. It starts with the
// first such file: a run that makes none (analyze) stays one thread, whose standard output
// needs no locks.
#ifndef TARNWICK_TOOLS_INTERRUPTION_H
#define TARNWICK_TOOLS_INTERRUPTION_H

#include <functional>
#include <memory>
#include <string>

namespace tarnwick_tool {

// Ends the process by the signal, with its default action.
[[noreturn]] void EndBy(int signal);

// A path removed (a folder with all it holds) if the tool is interrupted while the object
// lives, with a note for standard error then; the object only forgets it. The first one
// blocks both signals in the calling thread, and so in every thread it starts afterwards, and
// starts the thread that takes them: it must be made while no other thread runs.
class RemovedOnInterruption {
  public:
    RemovedOnInterruption(const std::string& path, const std::string& note);
    // Makes the file or folder with make, which returns its path ("" when it failed, and then
    // so does this), where no interruption can come between its making and its being known
    // here: the clean-up waits for both.
    static std::unique_ptr<RemovedOnInterruption> Make(const std::function<std::string()>& make,
                                                       const std::string& note);
    // Make of a folder from a mkdtemp pattern, which becomes its path; error holds errno
    // when it could not be made.
    static std::unique_ptr<RemovedOnInterruption> MakeFolder(std::string& pattern, int& error);
    ~RemovedOnInterruption();
    RemovedOnInterruption(const RemovedOnInterruption&) = delete;
    RemovedOnInterruption& operator=(const RemovedOnInterruption&) = delete;

    // Runs step, which makes the path's leftover state final (renames it into place), where
    // no interruption can come between; once it succeeded the path is forgotten. What step
    // returned.
    bool Settle(const std::function<bool()>& step);

  private:
    struct Locked {};
    RemovedOnInterruption(Locked, const std::string& path, const std::string& note);

    long m_id;
};

}  // namespace tarnwick_tool

#endif
