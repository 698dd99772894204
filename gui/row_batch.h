// Rows gathered on a worker and handed to a list in groups small enough for
// one step of the GUI thread (a frame): at most kMaxRows rows or kMaxBytes of
// text, whichever comes first. A row is a vector of cells: texts, or a
// variant of a text and a view (a view holds no text of the batch's own and
// counts as no bytes). No Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace lumvar {

template <typename Text>
std::size_t cellBytes(const Text& cell) {
    return cell.size();
}
template <typename... Texts>
std::size_t cellBytes(const std::variant<Texts...>& cell) {
    return std::visit(
        [](const auto& text) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(text)>, std::string_view>)
                return 0;
            else
                return text.size();
        },
        cell);
}

template <typename Cell, std::size_t MaxRows = 256>
class BasicRowBatch {
public:
    static constexpr std::size_t kMaxRows = MaxRows;
    static constexpr std::size_t kMaxBytes = std::size_t{256} * 1024;

    // Adds a row of cells; true once the batch should be handed over.
    bool add(std::vector<Cell> row) {
        for (const Cell& cell : row) m_bytes += cellBytes(cell);
        m_rows.push_back(std::move(row));
        return m_rows.size() >= kMaxRows || m_bytes >= kMaxBytes;
    }

    [[nodiscard]] bool empty() const { return m_rows.empty(); }

    // The rows so far; the batch starts over empty.
    [[nodiscard]] std::vector<std::vector<Cell>>& rows() { return m_rows; }
    void clear() {
        m_rows.clear();
        m_bytes = 0;
    }

private:
    std::vector<std::vector<Cell>> m_rows;
    std::size_t m_bytes = 0;
};

using RowBatch = BasicRowBatch<std::string>;

}  // namespace lumvar
