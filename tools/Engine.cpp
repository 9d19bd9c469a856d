/*
 * Wraps the library's C functions around one engine handle and turns their status into a bool,
 * with 0 as success. Calls that work on whole files pass through the console, which routes or
 * captures the library's output, while Analyze calls the library directly and fills buffers that
 * SetStateCapacity must have sized before.
 */
#include "Engine.h"

#include <tarnwick/tarnwick.h>

#include <climits>
#include <iostream>

namespace tarnwick_tool {

Engine::Engine(LibraryConsole& console) : m_console(console) {
    if (CreateBayesianEngine(&m_handle) != 0) {
        m_handle = nullptr;
    } else if (m_handle == nullptr) {
        // The library reports this one failure by the handle alone.
        std::cerr << "tarnwick: no memory for an engine\n";
    }
}

Engine::~Engine() {
    DestroyBayesianEngine(&m_handle);
}

bool Engine::InitializeThruFile(const std::string& path) {
    // The leading :: picks the library's function; without it the name would mean this member.
    return m_console.Run([&] { return ::InitializeThruFile(m_handle, path.c_str()) == 0; });
}

bool Engine::Run(const std::function<bool()>& call, std::string* output) {
    return output == nullptr ? m_console.Run(call) : m_console.RunCapturing(call, *output);
}

bool Engine::Train(const std::string& definitionFile, const std::string& sampleFile,
                   const std::string& trainedFile, std::string* output) {
    return Run(
        [&] {
            return ::Train(m_handle, definitionFile.c_str(), sampleFile.c_str(),
                           trainedFile.c_str()) == 0;
        },
        output);
}

bool Engine::AnalyzeFile(const std::string& testFile, const std::string& resultFile,
                         std::string* output) {
    return Run([&] { return ::AnalyzeFile(m_handle, testFile.c_str(), resultFile.c_str()) == 0; },
               output);
}

void Engine::SetStateCapacity(std::size_t capacity) {
    // The library counts states in an int.
    if (capacity > static_cast<std::size_t>(INT_MAX)) {
        capacity = INT_MAX;
    }
    m_letters.resize(capacity);
    m_values.resize(capacity);
}

bool Engine::Analyze(const std::string& results, std::vector<RankedState>& ranking) {
    // The count goes in as the room in the buffers and comes back as the number of states to read
    // from them.
    int count = static_cast<int>(m_letters.size());
    if (::Analyze(m_handle, results.c_str(), m_letters.data(), m_values.data(), &count) != 0) {
        return false;
    }
    // Cleared only after success, so a failed call leaves the caller's previous ranking as it was.
    ranking.clear();
    for (int i = 0; i < count; ++i) {
        ranking.push_back({m_letters[i], m_values[i]});
    }
    return true;
}

}  // namespace tarnwick_tool
