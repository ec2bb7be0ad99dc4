#pragma once
// MessageBoxes shown with QMessageBox.

#include "MessageBoxes.h"

#include <QMessageBox>
#include <QString>

namespace kestrune {

class QtMessageBoxes : public MessageBoxes {
public:
    // applicationTitle is the title of a box given none of its own.
    explicit QtMessageBoxes(QString applicationTitle);

    // Shows an application-modal box over the active window and waits until
    // it is dismissed. The text is plain text (never markup), selectable with
    // mouse and keyboard, and Ctrl+C copies it. The box has one OK button; it
    // bears the error icon when flags has the MB_ICONERROR bit, else no icon.
    void show(const Text& text, const std::optional<Text>& title, std::int32_t flags) override;

    // The icon that flags asks for.
    static QMessageBox::Icon iconFor(std::int32_t flags);

private:
    QString applicationTitle_;
};

} // namespace kestrune
