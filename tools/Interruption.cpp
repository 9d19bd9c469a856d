#include "Interruption.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

namespace tarnwick_tool {

namespace {

struct Leftover {
    std::string path;
    // The whole line for standard error, made beforehand: the clean-up allocates nothing.
    std::string line;
};

std::mutex g_mutex;
std::map<long, Leftover> g_leftovers;
long g_next = 0;
std::atomic<int> g_parked{0};

sigset_t Interruptions() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

int ParkingSignal() {
    return SIGRTMIN + 1;
}

void Park(int) {
    g_parked.fetch_add(1);
    for (;;) {
        pause();
    }
}

// Each entry of an open folder, by name, until each returns false; what getdents64 gives.
template <typename Visit>
void ForEachEntry(int folder, Visit visit) {
    alignas(8) char buffer[4096];
    for (;;) {
        const ssize_t size = getdents64(folder, buffer, sizeof buffer);
        if (size <= 0) {
            return;
        }
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                !visit(entry->d_name)) {
                return;
            }
        }
    }
}

// Stops every other thread of the tool where it stands, for good: the library, still running
// in them, would otherwise make again a file just removed (its output, opened after the
// tool's temporary file was made). Waits a second at most for them to stop.
void ParkOtherThreads() {
    struct sigaction action {};
    action.sa_handler = Park;
    sigfillset(&action.sa_mask);
    sigaction(ParkingSignal(), &action, nullptr);
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    const pid_t process = getpid();
    pid_t signalled[256];
    int count = 0;
    // Again until no thread is new: one may have been starting while the folder was read.
    for (bool more = true; more && count < 256;) {
        more = false;
        const int tasks = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (tasks < 0) {
            break;
        }
        ForEachEntry(tasks, [&](const char* name) {
            const auto thread = static_cast<pid_t>(std::strtol(name, nullptr, 10));
            if (thread <= 0 || thread == self ||
                std::find(signalled, signalled + count, thread) != signalled + count) {
                return true;
            }
            if (syscall(SYS_tgkill, process, thread, ParkingSignal()) == 0) {
                signalled[count++] = thread;
                more = true;
            }
            return count < 256;
        });
        close(tasks);
    }
    const timespec step{0, 1000000};
    for (int waited = 0; waited < 1000 && g_parked.load() < count; ++waited) {
        nanosleep(&step, nullptr);
    }
}

// Removes a file, or a folder with all it holds, without allocating.
void RemoveTree(int folder, const char* name) {
    if (unlinkat(folder, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) {
        return;
    }
    const int inside = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inside >= 0) {
        // Read again from the start after each removal: removing entries while reading on
        // may skip some.
        for (bool removed = true; removed;) {
            removed = false;
            lseek(inside, 0, SEEK_SET);
            ForEachEntry(inside, [&](const char* entry) {
                RemoveTree(inside, entry);
                removed = true;
                return false;
            });
        }
        close(inside);
    }
    unlinkat(folder, name, AT_REMOVEDIR);
}

void CleanUpAndEnd(int signal) {
    {
        // Held to the end: a run that goes on meanwhile cannot make or drop a leftover.
        std::lock_guard<std::mutex> lock(g_mutex);
        ParkOtherThreads();
        // Were a thread not stopped, what it would still write (the library failing on a file
        // just removed) goes nowhere; the notes go to standard error.
        const int error = dup(2);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            dup2(nowhere, 1);
            dup2(nowhere, 2);
        }
        for (const auto& leftover : g_leftovers) {
            RemoveTree(AT_FDCWD, leftover.second.path.c_str());
            const std::string& line = leftover.second.line;
            if (!line.empty() && error >= 0) {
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
    // Every thread must be able to take the signal that stops it for the clean-up.
    sigset_t parking;
    sigemptyset(&parking);
    sigaddset(&parking, ParkingSignal());
    pthread_sigmask(SIG_UNBLOCK, &parking, nullptr);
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
    g_leftovers[m_id] = {path, note.empty() ? std::string() : "tarnwick: " + note + "\n"};
}

RemovedOnInterruption::RemovedOnInterruption(Locked, const std::string& path,
                                             const std::string& note) {
    m_id = g_next++;
    g_leftovers[m_id] = {path, note.empty() ? std::string() : "tarnwick: " + note + "\n"};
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
