#include "Interruption.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace tarnwick_tool {

namespace {

struct Leftover {
    std::string path;
    std::string note;
};

std::mutex g_mutex;
std::map<long, Leftover> g_leftovers;
long g_next = 0;

sigset_t Interruptions() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void CleanUpAndEnd(int signal) {
    {
        // Held to the end: a run that goes on meanwhile cannot make or drop a leftover.
        std::lock_guard<std::mutex> lock(g_mutex);
        // The run goes on in the other threads until the end: what it would still write (the
        // library failing on a file just removed) goes nowhere; the notes go to standard error.
        const int error = dup(2);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            dup2(nowhere, 1);
            dup2(nowhere, 2);
        }
        for (const auto& leftover : g_leftovers) {
            std::error_code ignored;
            std::filesystem::remove_all(leftover.second.path, ignored);
            if (!leftover.second.note.empty() && error >= 0) {
                const std::string line = "tarnwick: " + leftover.second.note + "\n";
                if (write(error, line.data(), line.size()) < 0) {
                    // Nothing more can be said.
                }
            }
        }
        EndBy(signal);
    }
}

void WatchInterruptions() {
    static bool watching = false;
    if (watching) {
        return;
    }
    watching = true;
    const sigset_t set = Interruptions();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    try {
        std::thread([set] {
            int signal = 0;
            while (sigwait(&set, &signal) != 0) {
            }
            CleanUpAndEnd(signal);
        }).detach();
    } catch (const std::system_error&) {
        // Without the thread the signals end the tool at once, as before.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

}  // namespace

void EndBy(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

RemovedOnInterruption::RemovedOnInterruption(const std::string& path, const std::string& note) {
    WatchInterruptions();
    std::lock_guard<std::mutex> lock(g_mutex);
    m_id = g_next++;
    g_leftovers[m_id] = {path, note};
}

RemovedOnInterruption::RemovedOnInterruption(Locked, const std::string& path,
                                             const std::string& note) {
    m_id = g_next++;
    g_leftovers[m_id] = {path, note};
}

std::unique_ptr<RemovedOnInterruption> RemovedOnInterruption::Make(
    const std::function<std::string()>& make, const std::string& note) {
    WatchInterruptions();
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string path = make();
    if (path.empty()) {
        return nullptr;
    }
    return std::unique_ptr<RemovedOnInterruption>(new RemovedOnInterruption(Locked{}, path, note));
}

RemovedOnInterruption::~RemovedOnInterruption() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_leftovers.erase(m_id);
}

bool RemovedOnInterruption::Settle(const std::function<bool()>& step) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!step()) {
        return false;
    }
    g_leftovers.erase(m_id);
    return true;
}

std::unique_ptr<RemovedOnInterruption> RemovedOnInterruption::MakeFolder(std::string& pattern,
                                                                         int& error) {
    return Make(
        [&] {
            if (mkdtemp(&pattern[0]) == nullptr) {
                error = errno;
                return std::string();
            }
            return pattern;
        },
        std::string());
}

}  // namespace tarnwick_tool
