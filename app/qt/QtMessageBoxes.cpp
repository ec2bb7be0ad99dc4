#include "QtMessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>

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

} // namespace

QtMessageBoxes::QtMessageBoxes(QString applicationTitle) : applicationTitle_(std::move(applicationTitle)) {}

QMessageBox::Icon QtMessageBoxes::iconFor(std::int32_t flags) {
    return (flags & MB_ICONERROR) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
}

void QtMessageBoxes::show(const Text& text, const std::optional<Text>& title, std::int32_t flags) {
    CopyableMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(title ? QString::fromStdU16String(*title) : applicationTitle_);
    box.setIcon(iconFor(flags));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdU16String(text));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace kestrune
