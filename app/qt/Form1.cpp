#include "Form1.h"

#include "Twips.h"

#include <QPushButton>

#include <utility>

namespace kestrune {

Form1::Form1(ClickHandlers& handlers, ClickDispatch dispatch, QWidget* parent)
    : QWidget(parent), handlers_(handlers), dispatch_(std::move(dispatch)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // The size of the client area; the frame is the window system's. No layout:
    // the buttons keep their places and sizes whatever the window's size.
    resize(twips::size(4680, 3195));

    // The captions hold no '&', so no letter presses a button.
    QPushButton* bytes =
        addButton("cmdDoBytesTest", QStringLiteral("Do `Bytes' Test"), twips::rect(1320, 780, 2115, 615));
    QPushButton* hex = addButton("cmdDoHexTest", QStringLiteral("Do `Hex' Test"), twips::rect(1320, 1620, 2115, 615));
    setTabOrder(bytes, hex);
    bytes->setFocus();

    connect(bytes, &QPushButton::clicked, this, &Form1::cmdDoBytesTest_Click);
    connect(hex, &QPushButton::clicked, this, &Form1::cmdDoHexTest_Click);
}

QPushButton* Form1::addButton(const char* name, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    // Outside a dialog a push button ignores Enter unless it is auto-default;
    // with it, Enter and Return press the focused button, and only that one
    // (Qt shows the focused auto-default button as the default while it has
    // the focus). No button is made the default for good, none answers Esc.
    button->setAutoDefault(true);
    return button;
}

void Form1::cmdDoBytesTest_Click() {
    dispatch_.run([this] { handlers_.cmdDoBytesTest_Click(); });
}

void Form1::cmdDoHexTest_Click() {
    dispatch_.run([this] { handlers_.cmdDoHexTest_Click(); });
}

} // namespace kestrune
