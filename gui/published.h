// A value replaced whole by one thread while others read it.
//
// A reader gets a shared snapshot: the old value or the new one, never a
// partly written or released one. Snapshots stay valid after a later
// replacement, so a reader may keep using one without holding any lock.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace lumvar::gui {

template <typename T>
class Published {
public:
    Published() : m_value(std::make_shared<const T>()) {}

    [[nodiscard]] std::shared_ptr<const T> snapshot() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    // A copy of the current value, for callers that want their own.
    [[nodiscard]] T get() const { return *snapshot(); }

    void set(T value) {
        // The old value is released here, outside the lock.
        (void)exchange(std::move(value));
    }

    // Replaces the value and hands the old one back, so a caller on a busy
    // thread can have it released elsewhere (a worker, after the GUI step).
    [[nodiscard]] std::shared_ptr<const T> exchange(T value) {
        auto next = std::make_shared<const T>(std::move(value));
        std::lock_guard lock(m_mutex);
        m_value.swap(next);
        return next;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const T> m_value;
};

}  // namespace lumvar::gui
