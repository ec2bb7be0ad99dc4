// A program like kestrune whose Bytes handler fails unexpectedly: it presses
// the button once the event loop runs, prints the error box it sees to stdout
// and dismisses it. The real dispatch must then end the program with a
// non-zero status. If it does not end, a watchdog exits with status 99.

#include "AppInfo.h"
#include "EventLoopExit.h"
#include "Form1.h"
#include "QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// The Bytes handler fails as nothing expects; the Hex one does nothing.
struct FailingHandlers : kestrune::ClickHandlers {
    void cmdDoBytesTest_Click() override { throw std::runtime_error("probe failure"); }
    void cmdDoHexTest_Click() override {}
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QString::fromUtf8(kestrune::appinfo::kName));
    QApplication app(argc, argv);
    kestrune::QtMessageBoxes boxes(QApplication::applicationName());
    FailingHandlers handlers;
    kestrune::ClickDispatch dispatch(handlers, boxes, kestrune::LeaveEventLoop);
    kestrune::Form1 form(dispatch);
    form.show();

    QTimer::singleShot(0, &form, [&form] { form.findChild<QPushButton*>("cmdDoBytesTest")->click(); });
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("box: %s | %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
            std::fflush(stdout);
            box->accept();
        }
    });
    dismiss.start(20);
    QTimer::singleShot(20000, [] { std::_Exit(99); });
    const int status = app.exec();
    std::printf("exec returned %d\n", status);
    return status;
}
