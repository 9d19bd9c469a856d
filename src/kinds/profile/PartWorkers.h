// The workers of a threaded reading: threads that read parts and add them to the profile's
// columns, each column taking the parts in the input's order.
#ifndef TARNWICK_KINDS_PARTWORKERS_H
#define TARNWICK_KINDS_PARTWORKERS_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "kinds/profile/PartSink.h"
#include "kinds/profile/ProfileParts.h"

namespace tarnwick::kinds::threaded {

// Threads that run the tasks handed to them (reading parts, adding parts to columns), and a
// lock under which their callers change and wait for what the tasks share.
class Workers {
  public:
    explicit Workers(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { Serve(); });
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Tasks still queued are dropped: their owners wait for those they need.
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_ready.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

    // A short task (adding a part to a column, which frees memory) goes before the others,
    // and a thread that waits runs such tasks meanwhile.
    void Post(std::function<void()> task, bool isShort) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            (isShort ? m_short : m_queue).push_back(std::move(task));
        }
        m_ready.notify_one();
        if (isShort) {
            m_finished.notify_all();
        }
    }

    // Changes what the tasks share under the lock and, when change says so, wakes the waits.
    template <class Change>
    void Locked(Change change) {
        bool waking = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            waking = change();
        }
        if (waking) {
            m_finished.notify_all();
        }
    }
    template <class Done>
    void WaitUntil(Done done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!done()) {
            if (m_short.empty()) {
                m_finished.wait(lock);
                continue;
            }
            std::function<void()> task = std::move(m_short.front());
            m_short.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    void Submit(Part& part, const std::string& name, const CsvOptions& options,
                const FullColumns& full) {
        Post(
            [this, &part, &name, &options, &full] {
                try {
                    Parse(part, name, options, &full);
                } catch (...) {
                    part.error = std::current_exception();
                }
                Locked([&part] { return part.done = true; });
            },
            false);
    }

    void Wait(const Part& part) {
        WaitUntil([&part] { return part.done; });
    }

  private:
    void Serve() {
        while (true) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock,
                             [&] { return m_stopped || !m_short.empty() || !m_queue.empty(); });
                if (m_stopped) {
                    return;
                }
                std::deque<std::function<void()>>& queue = m_short.empty() ? m_queue : m_short;
                task = std::move(queue.front());
                queue.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_finished;
    std::deque<std::function<void()>> m_short;
    std::deque<std::function<void()>> m_queue;
    bool m_stopped = false;
    std::vector<std::thread> m_threads;
};

// The parts taken, added to the profile's columns on the workers: each column (or each group
// of group columns, for parts kept as rows) takes them in the input's order and the columns go
// their own ways, so that a column slow to add holds up only itself. A part goes once every
// column has it.
class ColumnMerges {
  public:
    ColumnMerges(PartSink& profile, Workers& workers, FullColumns& full, std::size_t group = 0)
        : m_profile(profile), m_workers(workers), m_full(full), m_group(group) {}
    ColumnMerges(const ColumnMerges&) = delete;
    ColumnMerges& operator=(const ColumnMerges&) = delete;
    ~ColumnMerges() { Settle(false); }

    // A part the profile has begun (Profile::BeginChunk), which it may have widened only while
    // no column was busy (Settle).
    void Add(std::unique_ptr<Part> part);

    // The memory of the parts not yet added to every column.
    std::size_t HeldBytes();

    // Waits until every column is idle; then throws (when thrown) the error that one thread
    // would have met first: of the first part, then of the first column.
    void Settle(bool thrown = true);

  private:
    // Adds the next part to a column, then hands the column's next part to a task of its own,
    // so that each task is short.
    void Drain(std::size_t column);
    // What takes the parts one by one: a column, or a group of columns.
    std::size_t Units() const;
    void Merge(std::size_t unit, const Part& part);

    PartSink& m_profile;
    Workers& m_workers;
    FullColumns& m_full;
    std::size_t m_group;
    // Under the workers' lock: the parts held, the first of them the m_first-th taken, with
    // the columns yet to add each; per column, the parts it has added and whether a worker is
    // adding them.
    std::deque<std::unique_ptr<Part>> m_parts;
    std::deque<std::size_t> m_waiting;
    std::deque<std::size_t> m_bytes;
    std::size_t m_heldBytes = 0;
    std::uint64_t m_first = 0;
    std::uint64_t m_taken = 0;
    std::vector<std::uint64_t> m_added;
    std::vector<bool> m_busy;
    std::size_t m_running = 0;
    std::set<std::size_t> m_failed;
    std::exception_ptr m_error;
    std::uint64_t m_errorPart = 0;
    std::size_t m_errorColumn = 0;
};

}  // namespace tarnwick::kinds::threaded

#endif
