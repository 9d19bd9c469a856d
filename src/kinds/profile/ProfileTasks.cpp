/*
 * Runs numbered tasks on a fixed set of threads, one job at a time. Run publishes a job under the
 * mutex, wakes the helpers and works alongside them; all draw indexes from one atomic counter. It
 * returns once every helper has reported back, and the destructor stops and joins them.
 */
#include "kinds/profile/ProfileTasks.h"

namespace tarnwick::kinds {

ProfileTasks::ProfileTasks(unsigned threads) {
    // Numbering starts at 1 because the caller is thread 0; with 0 or 1 threads there are no
    // helpers and Run does all the work itself.
    for (unsigned thread = 1; thread < threads; ++thread) {
        m_helpers.emplace_back([this, thread] { Serve(thread); });
    }
}

ProfileTasks::~ProfileTasks() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_start.notify_all();
    for (std::thread& helper : m_helpers) {
        helper.join();
    }
}

void ProfileTasks::Run(std::size_t count, const Task& task) {
    if (count == 0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_task = &task;
        m_count = count;
        m_next = 0;
        m_error = nullptr;
        // Every helper must check in, even one that finds no task left, so that none still reads
        // this job's fields when the next Run rewrites them.
        m_busy = static_cast<unsigned>(m_helpers.size());
        ++m_job;
    }
    m_start.notify_all();
    Work(0);
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [this] { return m_busy == 0; });
        m_task = nullptr;
        error = m_error;
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void ProfileTasks::Serve(unsigned thread) {
    std::uint64_t done = 0;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Comparing job numbers lets a helper that was late to wait still see the new job, and
            // keeps it from taking the same one twice.
            m_start.wait(lock, [&] { return m_stopped || m_job != done; });
            if (m_stopped) {
                return;
            }
            done = m_job;
        }
        Work(thread);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_busy;
        }
        m_finished.notify_one();
    }
}

void ProfileTasks::Work(unsigned thread) {
    for (std::size_t i = m_next++; i < m_count; i = m_next++) {
        try {
            (*m_task)(i, thread);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // If task 5 fails and then task 2, the error of 2 is kept; the remaining tasks still
            // run.
            if (!m_error || i < m_failedTask) {
                m_error = std::current_exception();
                m_failedTask = i;
            }
        }
    }
}

}  // namespace tarnwick::kinds
