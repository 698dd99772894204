#include "gui/window_ops.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QProcess>
#include <QPushButton>

#include <atomic>
#include <memory>

#include "gui/gui_thread.h"
#include "gui/qt_text.h"

namespace lumvar::gui::ops {
namespace {

QColor qtColourOf(Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

// Runs `read` on the GUI thread and hands its result back to the caller.
template <typename Result, typename Read>
Result readOnGui(Read read) {
    Result result{};
    runOnGui([&] { result = read(); });
    return result;
}

QMessageBox* makeMessageBox(std::string_view text, std::string_view title) {
    auto* box = new QMessageBox(QMessageBox::Question, qtFromGbk(title), qtFromGbk(text), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

}  // namespace

void batch(const std::function<void()>& operations) { runOnGui(operations); }

void setText(const QPointer<QLabel>& label, std::string_view text) {
    runOnGui([&] {
        if (label) label->setText(qtFromGbk(text));
    });
}

void setToolTip(const QPointer<QLabel>& label, std::string_view text) {
    runOnGui([&] {
        if (label) label->setToolTip(qtFromGbk(text));
    });
}

void setText(const QPointer<QLineEdit>& box, std::string_view text) {
    runOnGui([&] {
        if (box) box->setText(qtFromGbk(text));
    });
}

std::string text(const QPointer<QLineEdit>& box) {
    return readOnGui<std::string>([&] { return box ? gbkFromQt(box->text()) : std::string(); });
}

void setTextColour(const QPointer<QLabel>& label, Colour colour) {
    runOnGui([&] {
        if (!label) return;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, qtColourOf(colour));
        label->setPalette(palette);
    });
}

void setDisabled(const QPointer<QWidget>& window, bool disabled) {
    runOnGui([&] {
        if (window) window->setDisabled(disabled);
    });
}

namespace {

// Shows the box `make` builds: modal on the GUI thread, else non-modal while
// only the calling worker waits for it.
void runMessageBox(const std::function<QMessageBox*()>& make) {
    if (isGuiThread()) {
        QMessageBox* box = make();
        box->setAttribute(Qt::WA_DeleteOnClose, false);
        box->setWindowModality(Qt::ApplicationModal);
        box->exec();
        delete box;
        return;
    }
    runOnGuiUntilComplete([&](const std::shared_ptr<GuiCompletion>& done) {
        QMessageBox* box = make();
        // Over a modal window (the link window) a box without modality of
        // its own would be blocked by it and could not be pressed.
        box->setWindowModality(QApplication::activeModalWidget() != nullptr ? Qt::ApplicationModal
                                                                            : Qt::NonModal);
        QObject::connect(box, &QDialog::finished, box, [done] { done->complete(); });
        box->show();
    });
}

}  // namespace

void showMessage(std::string_view text, std::string_view title) {
    runMessageBox([&] { return makeMessageBox(text, title); });
}

bool showMessageOver(const QPointer<QWidget>& owner, std::string_view text, std::string_view title) {
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    const bool calledOnGui = isGuiThread();
    runOnGuiUntilComplete([&](const std::shared_ptr<GuiCompletion>& done) {
        if (!owner) {
            done->complete();
            return;
        }
        QMessageBox* box = makeMessageBox(text, title);
        // A child window: transient for its owner, so the window manager
        // keeps it above the owner, and destroyed with it.
        box->setParent(owner, box->windowFlags());
        box->setWindowModality(Qt::WindowModal);
        // A disabled owner would disable its child too; the box is the one
        // thing left to press.
        box->setEnabled(true);
        QObject::connect(box, &QDialog::finished, box, [done, answered] {
            answered->store(true);
            done->complete();
        });
        QObject::connect(box, &QObject::destroyed, [done] { done->complete(); });
        if (calledOnGui) {
            const QPointer<QMessageBox> guard = box;
            box->setAttribute(Qt::WA_DeleteOnClose, false);
            box->exec();
            delete guard.data();
            return;
        }
        box->show();
    });
    return answered->load();
}

void showMessageOfferingCopy(std::string_view text, std::string_view title, std::string_view copyCaption,
                             std::string_view copyText) {
    runMessageBox([&] {
        QMessageBox* box = makeMessageBox(text, title);
        QPushButton* copy = box->addButton(qtFromGbk(copyCaption), QMessageBox::ActionRole);
        QObject::connect(copy, &QPushButton::clicked, box, [copied = qtFromGbk(copyText)] {
            if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(copied);
        });
        // Enter and Esc change nothing: the copy overwrites the clipboard, so
        // it takes a press of its own.
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
        return box;
    });
}

void openWindow(QWidget* window, bool modal) {
    if (!modal) {
        window->show();
        return;
    }
    QPointer<QWidget> guard = window;
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (guard) loop.exec(QEventLoop::DialogExec);
}

void openAddress(std::string_view address) {
    const QString target = qtFromGbk(address);
    runOnGui([&] { QProcess::startDetached(QStringLiteral("xdg-open"), {target}); });
}

void setClipboardText(std::string_view text) {
    runOnGui([&] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(qtFromGbk(text));
    });
}

void requestClose(const QPointer<QWidget>& window) {
    postToGui([window] {
        if (window) window->close();
    });
}

}  // namespace lumvar::gui::ops
