#pragma once
// MessageBoxes shown with QMessageBox, and the last report in a box made in
// advance.

#include "LastReport.h"
#include "MessageBoxes.h"

#include <QMessageBox>
#include <QString>

#include <memory>

namespace kestrune {

class QtMessageBoxes : public MessageBoxes, public LastReport {
public:
    // applicationTitle is the title of a box given none of its own. The box
    // of the last report is made here, with its icon and its button.
    explicit QtMessageBoxes(QString applicationTitle);
    ~QtMessageBoxes() override;

    // Shows an application-modal box over the active window and waits until
    // it is dismissed. The text is plain text (never markup), selectable with
    // mouse and keyboard, and Ctrl+C copies it. The box has one OK button; it
    // bears the error icon when flags has the BoxFlags::IconError bit, else no
    // icon. Its frame offers no minimise or maximise, and the box is at least
    // widthForTitle wide, so that the frame shows the whole title.
    // Once memory has run short (MemoryReserve.h) no box is made: it raises
    // std::bad_alloc, so that the click ends with the last report.
    void show(const Text& text, const std::optional<Text>& title, std::int32_t flags) override;

    // Shows text in the box made in advance: untitled, the error icon, OK.
    void report(const Text& text) override;

    // The icon that flags asks for.
    static QMessageBox::Icon iconFor(std::int32_t flags);

    // The width, in device-independent pixels, that a box needs for a window
    // manager's frame to show title whole.
    static int widthForTitle(const QString& title);

private:
    // Once Qt has thrown from inside a box, it may be left half-way through
    // its work: it is asked for nothing more, and every box raises this.
    void throwIfFailed() const;

    QString applicationTitle_;
    std::unique_ptr<QMessageBox> lastReportBox_;
    bool failed_ = false;
};

} // namespace kestrune
