/*
 * Passes search rows from a producing thread to a writing thread in batches, so the lock is taken
 * per batch, not per row. The producer fills a vector without locking and queues it once full; the
 * writer gives used vectors back for refilling. A full queue makes the producer wait, and stopping
 * releases both sides.
 */
#include "programs/lumvar-cli/row_batches.h"

#include <thread>
#include <utility>

namespace lumvar::cli {

bool RowBatches::add(const site::SearchRow& row) {
    // Capacity is zero at first and after handOn() found no spare.
    if (m_filling.capacity() == 0) m_filling.reserve(kRowsPerBatch);
    m_filling.push_back(row);
    return m_filling.size() < kRowsPerBatch || handOn();
}

void RowBatches::close() {
    // Queued before m_closed is set, or next() could report the end and lose the last partial
    // batch.
    if (!m_filling.empty()) (void)handOn();
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

bool RowBatches::handOn() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_full.size() < kBatchesInFlight; });
    if (m_stopped) {
        m_filling.clear();
        return false;
    }
    m_full.push_back(std::move(m_filling));
    m_filling = {};
    if (!m_spare.empty()) {
        m_filling = std::move(m_spare.back());
        m_spare.pop_back();
    }
    m_changed.notify_all();
    return true;
}

bool RowBatches::next(std::vector<site::SearchRow>& batch) {
    std::unique_lock lock(m_mutex);
    if (batch.capacity() != 0) {
        batch.clear();
        m_spare.push_back(std::move(batch));
        batch = {};
    }
    m_changed.wait(lock, [this] { return m_stopped || m_closed || !m_full.empty(); });
    // After close() queued batches still drain; after stop() they don't.
    if (m_stopped || m_full.empty()) return false;
    batch = std::move(m_full.front());
    m_full.pop_front();
    m_changed.notify_all();
    return true;
}

void RowBatches::stop() {
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_full.clear();
    m_changed.notify_all();
}

bool pipeRows(const RowSource& source, const std::function<bool(RowBatches&)>& write) {
    RowBatches batches;
    bool written = true;
    {
        // Declared before closeWhenDone, hence destroyed after it; the reverse would join a writer
        // still waiting in next().
        std::jthread writer([&] {
            written = write(batches);
            if (!written) batches.stop();
        });
        // Closed however the walk ends, or the writer would wait for ever.
        struct CloseWhenDone {
            RowBatches& batches;
            ~CloseWhenDone() { batches.close(); }
        } closeWhenDone{batches};
        source([&batches](const site::SearchRow& row) { return batches.add(row); });
    }  // closed, then the writer joined
    return written;
}

}  // namespace lumvar::cli
