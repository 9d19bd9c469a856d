// Threads of a profile that share out a job's tasks, the calling thread among them: each
// task an index taken in turn, so that every thread stays busy until the job ends. The
// helpers wait between jobs, so that a profile pays for starting them once.
#ifndef TARNWICK_KINDS_PROFILETASKS_H
#define TARNWICK_KINDS_PROFILETASKS_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnwick::kinds {

class ProfileTasks {
  public:
    // Which task, and which of the threads (0 for the calling one) runs it.
    using Task = std::function<void(std::size_t task, unsigned thread)>;

    explicit ProfileTasks(unsigned threads);
    ProfileTasks(const ProfileTasks&) = delete;
    ProfileTasks& operator=(const ProfileTasks&) = delete;
    ~ProfileTasks();

    unsigned Threads() const { return static_cast<unsigned>(m_helpers.size()) + 1; }
    // Runs task(i) for every i below count and returns when all have ended; an error of a task
    // is thrown then, that of the lowest task that failed, after the others have ended.
    void Run(std::size_t count, const Task& task);

  private:
    void Serve(unsigned thread);
    void Work(unsigned thread);

    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_finished;
    const Task* m_task = nullptr;
    std::size_t m_count = 0;
    std::atomic<std::size_t> m_next{0};
    std::uint64_t m_job = 0;
    unsigned m_busy = 0;
    bool m_stopped = false;
    std::size_t m_failedTask = 0;
    std::exception_ptr m_error;
    std::vector<std::thread> m_helpers;
};

}  // namespace tarnwick::kinds

#endif
