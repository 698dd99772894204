// Rows gathered on a worker and handed to a list in groups small enough for
// one step of the GUI thread (a frame): at most kMaxRows rows or kMaxBytes of
// text, whichever comes first. No Qt.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumvar {

class RowBatch {
public:
    static constexpr std::size_t kMaxRows = 256;
    static constexpr std::size_t kMaxBytes = std::size_t{256} * 1024;

    // Adds a row of cells; true once the batch should be handed over.
    bool add(std::vector<std::string> row) {
        for (const std::string& cell : row) m_bytes += cell.size();
        m_rows.push_back(std::move(row));
        return m_rows.size() >= kMaxRows || m_bytes >= kMaxBytes;
    }

    [[nodiscard]] bool empty() const { return m_rows.empty(); }

    // The rows so far; the batch starts over empty.
    [[nodiscard]] std::vector<std::vector<std::string>>& rows() { return m_rows; }
    void clear() {
        m_rows.clear();
        m_bytes = 0;
    }

private:
    std::vector<std::vector<std::string>> m_rows;
    std::size_t m_bytes = 0;
};

}  // namespace lumvar
