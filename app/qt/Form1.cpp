#include "Form1.h"

#include "Twips.h"

#include <QPushButton>

namespace kestrune {

namespace {

QString FromDescription(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

QString FromDescription(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }

} // namespace

Form1::Form1(ClickDispatch& presses, QWidget* parent) : QWidget(parent), presses_(presses) {
    setObjectName(FromDescription(kForm1.name));
    setWindowTitle(FromDescription(kForm1.caption));
    // The size of the client area; the frame is the window system's. No layout:
    // the buttons keep their places and sizes whatever the window's size.
    resize(twips::size(kForm1.clientWidth, kForm1.clientHeight));

    QPushButton* previous = nullptr;
    for (const ButtonDescription& description : kForm1.buttons) {
        QPushButton* button = addButton(description);
        connect(button, &QPushButton::clicked, this, [this, which = description.button] { presses_.press(which); });
        if (previous != nullptr) {
            setTabOrder(previous, button);
        } else {
            button->setFocus();
        }
        previous = button;
    }
}

QPushButton* Form1::addButton(const ButtonDescription& description) {
    auto* button = new QPushButton(FromDescription(description.caption), this);
    button->setObjectName(FromDescription(description.name));
    button->setGeometry(twips::rect(description.place));
    // Outside a dialog a push button ignores Enter unless it is auto-default;
    // with it, Enter and Return press the focused button, and only that one
    // (Qt shows the focused auto-default button as the default while it has
    // the focus). No button is made the default for good, none answers Esc.
    button->setAutoDefault(true);
    return button;
}

} // namespace kestrune
