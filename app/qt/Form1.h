#pragma once
// Form1, the program's only window: two push buttons at fixed places, each
// running its click handler through the click dispatch.

#include "ClickDispatch.h"
#include "ClickHandlers.h"

#include <QWidget>

class QPushButton;

namespace kestrune {

class Form1 : public QWidget {
    Q_OBJECT

public:
    // handlers run on the presses of the buttons, through dispatch; they must
    // outlive the window.
    Form1(ClickHandlers& handlers, ClickDispatch dispatch, QWidget* parent = nullptr);

private slots:
    void cmdDoBytesTest_Click();
    void cmdDoHexTest_Click();

private:
    QPushButton* addButton(const char* name, const QString& caption, const QRect& geometry);

    ClickHandlers& handlers_;
    ClickDispatch dispatch_;
};

} // namespace kestrune
