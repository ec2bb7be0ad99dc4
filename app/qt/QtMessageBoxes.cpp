#include "QtMessageBoxes.h"

#include "MemoryReserve.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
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

// A title bar, an OK button, and the frame's close button: no minimise or
// maximise (without the close hint, Qt lets the window manager offer all).
constexpr Qt::WindowFlags kBoxWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Everything of a box but its text and title.
void Prepare(QMessageBox& box, QMessageBox::Icon icon) {
    box.setWindowFlags(kBoxWindowFlags);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
}

// QMessageBox sizes itself for its text alone, and a window manager cuts a
// title wider than the frame ("De\u2026put"). A strut as wide as
// QtMessageBoxes::widthForTitle keeps the whole title readable.
void MakeRoomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    const int width = QtMessageBoxes::widthForTitle(box.windowTitle());
    // Reused (the last report's box): the strut of the earlier title goes.
    if (auto* strut = box.findChild<QWidget*>(QStringLiteral("kestrune_title_strut"))) {
        strut->setFixedWidth(width);
        return;
    }
    auto* strut = new QWidget(&box);
    strut->setObjectName(QStringLiteral("kestrune_title_strut"));
    strut->setFixedSize(width, 0);
    grid->addWidget(strut, grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

int QtMessageBoxes::widthForTitle(const QString& title) {
    // The frame draws its title in a font of its own that Qt cannot ask for;
    // most draw it bold, some larger than the text: allow for both.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    const QFontMetrics metrics(font);
    // Beside the title: the frame's icon, its close button and its margins,
    // each about as wide as the bar is high.
    return metrics.horizontalAdvance(title) + 4 * 2 * metrics.height();
}

QtMessageBoxes::QtMessageBoxes(QString applicationTitle)
    : applicationTitle_(std::move(applicationTitle)), lastReportBox_(std::make_unique<CopyableMessageBox>()) {
    lastReportBox_->setWindowTitle(applicationTitle_);
    Prepare(*lastReportBox_, QMessageBox::Critical);
    MakeRoomForTitle(*lastReportBox_);
}

QtMessageBoxes::~QtMessageBoxes() = default;

QMessageBox::Icon QtMessageBoxes::iconFor(std::int32_t flags) {
    return (flags & BoxFlags::IconError) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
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
        MakeRoomForTitle(box);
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
