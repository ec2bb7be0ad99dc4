#pragma once
// Form1, the program's only window, as Qt shows it: the shared description
// (Form1Description.h) rendered as a QWidget with two push buttons at fixed
// places, each press delivered to the click dispatch.

#include "ClickDispatch.h"
#include "Form1Description.h"

#include <QWidget>

class QPushButton;

namespace kestrune {

class Form1 : public QWidget {
    Q_OBJECT

public:
    // presses must outlive the window.
    explicit Form1(ClickDispatch& presses, QWidget* parent = nullptr);

private:
    QPushButton* addButton(const ButtonDescription& description);

    ClickDispatch& presses_;
};

} // namespace kestrune
