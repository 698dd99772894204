// The search rows handed from the thread that walks the page to a thread that
// writes them, in batches, so that the walk and the output's conversion run
// side by side on two cores (docs/performance.md, end to end).
//
// Bounded: the walk waits while kBatchesInFlight full batches wait to be
// written, so a slow reader of the output never makes rows pile up. Rows are
// views into the page: the page must outlive the writer (pipeRows joins it
// before it returns).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "core/site/search_rules.h"

namespace lumvar::cli {

class RowBatches {
public:
    static constexpr std::size_t kRowsPerBatch = 1024;
    static constexpr std::size_t kBatchesInFlight = 8;

    // ---- The walk's side ----
    // Adds a row; a full batch goes to the writer. False once the writer has
    // stopped: the walk should stop too.
    bool add(const site::SearchRow& row);
    // No more rows: the last batch goes to the writer.
    void close();

    // ---- The writer's side ----
    // The next batch (waiting for it) in place of `batch`, whose rows are done
    // with; false once the walk is closed and every batch taken.
    bool next(std::vector<site::SearchRow>& batch);
    // The writer gives up: nothing more is handed on and the walk is told so.
    void stop();

private:
    // The filled batch to the writer, once there is room; false when the
    // writer has stopped.
    bool handOn();

    std::vector<site::SearchRow> m_filling;  // the walk's own
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<site::SearchRow>> m_full;
    std::vector<std::vector<site::SearchRow>> m_spare;  // written batches, kept for reuse
    bool m_closed = false;
    bool m_stopped = false;
};

// Hands on rows, in order, to the taker it is given until the taker says stop.
using RowSource = std::function<void(const site::RowTaker&)>;

// Runs `source` on this thread and `write` on a thread of its own, the rows
// going from one to the other through RowBatches; returns what `write`
// returned, once both are done. A `write` that returns false stops the walk.
bool pipeRows(const RowSource& source, const std::function<bool(RowBatches&)>& write);

}  // namespace lumvar::cli
