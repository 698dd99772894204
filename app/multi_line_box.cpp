/*
 * Appends GBK text twice over, as raw bytes to read back and as decoded text to display.
 */
#include "app/multi_line_box.h"

#include "app/qt_text.h"

namespace lumvar {

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void MultiLineBox::appendAtEnd(std::string_view gbk) {
    m_text.append(gbk);
    QTextCursor cursor = textCursor();
    // Moving the cursor also drops any selection, which insertPlainText would otherwise replace.
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    insertPlainText(qtFromGbk(gbk));
    ensureCursorVisible();
}

}  // namespace lumvar
