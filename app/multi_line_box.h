// A multi-line edit box that keeps the exact GBK text it was given.
//
// Qt's text document rewrites line breaks, so the bytes appended ("\r\n"
// included) are kept beside it and `gbkText` gives them back unchanged.
// GUI thread only; workers append through window_ops.h.
#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace lumvar {

class MultiLineBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineBox(QWidget* parent = nullptr);

    // Moves the insertion point to the end, scrolls there and inserts.
    void appendAtEnd(std::string_view gbk);
    [[nodiscard]] const std::string& gbkText() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace lumvar
