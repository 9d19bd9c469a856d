// One engine of the shared library, created on construction and destroyed with the object.
#ifndef TARNWICK_TOOLS_ENGINE_H
#define TARNWICK_TOOLS_ENGINE_H

#include <functional>
#include <string>
#include <vector>

#include "LibraryConsole.h"

namespace tarnwick_tool {

// One hypothesis state of a ranking: the state's letter and its confidence.
struct RankedState {
    char letter;
    double confidence;
};

class Engine {
  public:
    // The library's standard output during each call of a whole file (initialisation,
    // training, evaluation) goes the way console routes it.
    explicit Engine(LibraryConsole& console);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Each operation returns false when the library returned -1; the library has
    // then written its message to standard error.
    bool IsValid() const { return m_handle != nullptr; }
    bool InitializeThruFile(const std::string& path);
    // With output, what the library writes to standard output is kept there instead (its
    // progress displays aside) for the tool to sum up.
    bool Train(const std::string& definitionFile, const std::string& sampleFile,
               const std::string& trainedFile, std::string* output = nullptr);
    bool AnalyzeFile(const std::string& testFile, const std::string& resultFile,
                     std::string* output = nullptr);

    // The ranking is written into ranking; its capacity must be set with
    // SetStateCapacity before the first call. The library writes nothing to standard
    // output here, so the call goes straight through, as fast as a host can make it.
    bool Analyze(const std::string& results, std::vector<RankedState>& ranking);
    void SetStateCapacity(std::size_t capacity);

  private:
    bool Run(const std::function<bool()>& call, std::string* output);

    LibraryConsole& m_console;
    void* m_handle = nullptr;
    std::vector<char> m_letters;
    std::vector<double> m_values;
};

}  // namespace tarnwick_tool

#endif
