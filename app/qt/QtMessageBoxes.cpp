#include "QtMessageBoxes.h"

#include "MemoryReserve.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>

#include <exception>
#include <new>
#include <utility>

namespace kestrune {

namespace {

// A QMessageBox whose Copy shortcut copies exactly its text. (QMessageBox
// itself copies a framed dump of title, text and buttons on some platforms
// and nothing on others.) A selection made in the text is copied by the text
// label itself while the label has the focus.
class CopyableMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(text());
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

// Raised by every box once Qt has failed inside one.
class ToolkitFailed : public std::exception {
public:
    const char* what() const noexcept override { return "the message boxes failed earlier"; }
};

// Everything of a box but its text and title.
void Prepare(QMessageBox& box, QMessageBox::Icon icon) {
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
}

} // namespace

QtMessageBoxes::QtMessageBoxes(QString applicationTitle)
    : applicationTitle_(std::move(applicationTitle)), lastReportBox_(std::make_unique<CopyableMessageBox>()) {
    lastReportBox_->setWindowTitle(applicationTitle_);
    Prepare(*lastReportBox_, QMessageBox::Critical);
}

QtMessageBoxes::~QtMessageBoxes() = default;

QMessageBox::Icon QtMessageBoxes::iconFor(std::int32_t flags) {
    return (flags & MB_ICONERROR) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
}

void QtMessageBoxes::throwIfFailed() const {
    if (failed_) throw ToolkitFailed();
}

void QtMessageBoxes::show(const Text& text, const std::optional<Text>& title, std::int32_t flags) {
    throwIfFailed();
    if (memory::RanShort()) throw std::bad_alloc();
    try {
        CopyableMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title ? QString::fromStdU16String(*title) : applicationTitle_);
        Prepare(box, iconFor(flags));
        box.setText(QString::fromStdU16String(text));
        box.exec();
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void QtMessageBoxes::report(const Text& text) {
    throwIfFailed();
    try {
        lastReportBox_->setText(QString::fromStdU16String(text));
        lastReportBox_->exec();
    } catch (...) {
        failed_ = true;
        throw;
    }
}

} // namespace kestrune
