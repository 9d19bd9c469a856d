#include "kinds/profile/PartWorkers.h"

namespace tarnwick::kinds::threaded {

void ColumnMerges::Add(std::unique_ptr<Part> part) {
    std::vector<std::size_t> idle;
    const std::size_t bytes = part->chunk.Footprint();
    m_workers.Locked([&] {
        m_heldBytes += bytes;
        m_bytes.push_back(bytes);
        m_added.resize(m_profile.Size(), m_taken);
        m_busy.resize(m_profile.Size(), false);
        m_parts.push_back(std::move(part));
        m_waiting.push_back(m_profile.Size());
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
    m_workers.WaitUntil([this] { return m_running == 0; });
    if (thrown && m_error) {
        std::rethrow_exception(m_error);
    }
}

void ColumnMerges::Drain(std::size_t column) {
    const Part* part = nullptr;
    std::uint64_t index = 0;
    // Settle waits for the columns to be idle.
    m_workers.Locked([&] {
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
        m_profile.MergeColumn(column, part->chunk);
        m_full.Offer(column, m_profile.ColumnAt(column));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        m_workers.Locked([&] {
            m_failed.insert(column);
            if (!m_error || index < m_errorPart ||
                (index == m_errorPart && column < m_errorColumn)) {
                m_error = error;
                m_errorPart = index;
                m_errorColumn = column;
            }
            return false;
        });
    }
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
