/*
 * Adds parts to the profile's columns on the workers, one chain of short tasks per column or
 * group. Add queues a part and starts a Drain for each idle unit; each Drain merges one part and
 * posts the next, until its unit has caught up. The bookkeeping changes only under the workers'
 * lock, while the merging runs outside it.
 */
#include "kinds/profile/PartWorkers.h"

#include <algorithm>

namespace tarnwick::kinds::threaded {

void ColumnMerges::Add(std::unique_ptr<Part> part) {
    std::vector<std::size_t> idle;
    const std::size_t bytes = part->byRows ? part->rows.Footprint() : part->chunk.Footprint();
    const std::size_t units = Units();
    m_workers.Locked([&] {
        m_heldBytes += bytes;
        m_bytes.push_back(bytes);
        // New units start at m_taken, not yet raised, so this part is their first.
        m_added.resize(units, m_taken);
        m_busy.resize(units, false);
        m_parts.push_back(std::move(part));
        m_waiting.push_back(units);
        ++m_taken;
        for (std::size_t i = 0; i < m_busy.size(); ++i) {
            if (!m_busy[i]) {
                m_busy[i] = true;
                ++m_running;
                idle.push_back(i);
            }
        }
        return false;
    });
    // Posted after the lock is released, because Post takes the same mutex. The busy marks already
    // keep a unit from getting two drains.
    for (const std::size_t i : idle) {
        m_workers.Post([this, i] { Drain(i); }, true);
    }
}

std::size_t ColumnMerges::HeldBytes() {
    std::size_t held = 0;
    m_workers.Locked([&] {
        held = m_heldBytes;
        return false;
    });
    return held;
}

void ColumnMerges::Settle(bool thrown) {
    // The waiting thread runs queued drains itself. With none running, m_error can be read without
    // the lock.
    m_workers.WaitUntil([this] { return m_running == 0; });
    if (thrown && m_error) {
        std::rethrow_exception(m_error);
    }
}

std::size_t ColumnMerges::Units() const {
    // Rounds up: 10 columns in groups of 4 make 3 units, the last holding columns 8 and 9.
    return m_group == 0 ? m_profile.Size() : (m_profile.Size() + m_group - 1) / m_group;
}

void ColumnMerges::Merge(std::size_t unit, const Part& part) {
    if (m_group == 0) {
        m_profile.MergeColumn(unit, part.chunk);
        m_full.Offer(unit, m_profile.ColumnAt(unit));
        return;
    }
    // The profile widens only while no group is busy, after the last group's parts so far.
    const std::size_t begin = unit * m_group;
    m_profile.MergeRows(begin, std::min(begin + m_group, m_profile.Size()), part.rows);
}

void ColumnMerges::Drain(std::size_t column) {
    const Part* part = nullptr;
    std::uint64_t index = 0;
    // Settle waits for the columns to be idle.
    m_workers.Locked([&] {
        // Checked and marked idle under one lock, so a part added meanwhile is either seen here or
        // starts a new drain.
        if (m_added[column] == m_taken || m_failed.count(column) != 0) {
            m_busy[column] = false;
            return --m_running == 0;
        }
        index = m_added[column];
        part = m_parts[index - m_first].get();
        return false;
    });
    if (part == nullptr) {
        return;
    }
    try {
        Merge(column, *part);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        m_workers.Locked([&] {
            m_failed.insert(column);
            // Threads may fail in any order, so the earliest part wins, then the lowest column.
            if (!m_error || index < m_errorPart ||
                (index == m_errorPart && column < m_errorColumn)) {
                m_error = error;
                m_errorPart = index;
                m_errorColumn = column;
            }
            return false;
        });
    }
    // Declared outside the lock, so that the parts are freed after it is released.
    std::vector<std::unique_ptr<Part>> done;
    m_workers.Locked([&] {
        ++m_added[column];
        --m_waiting[index - m_first];
        while (!m_parts.empty() && m_waiting.front() == 0) {
            done.push_back(std::move(m_parts.front()));
            m_parts.pop_front();
            m_waiting.pop_front();
            m_heldBytes -= m_bytes.front();
            m_bytes.pop_front();
            ++m_first;
        }
        return false;
    });
    m_workers.Post([this, column] { Drain(column); }, true);
}

}  // namespace tarnwick::kinds::threaded
