#include "AppInfo.h"
#include "ApplicationIcon.h"
#include "EventLoopExit.h"
#include "Form1.h"
#include "MemoryReserve.h"
#include "Program.h"
#include "QtMessageBoxes.h"

#include <QApplication>

// Starts Qt with the application description and shows Form1; nothing of the
// program's own runs, and the library is not loaded, until a button is pressed.
// No application display name is set, so window titles stay exactly as given.
// The program has no command line: Qt is handed the program's name alone, so
// none of its own options (-qwindowtitle, -qwindowgeometry, -platformpluginpath,
// which loads code from a folder it names) can change the window or load a plugin.
int main(int argc, char* argv[]) {
    // Room for the last report when memory runs out (ClickDispatch.h).
    kestrune::memory::SetReserveAside(16u << 20);
    char fallbackName[] = "kestrune";
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1; // Qt keeps a reference to it as long as the application lives.
    QApplication::setApplicationName(QString::fromUtf8(kestrune::appinfo::kName));
    QApplication::setApplicationVersion(QString::fromUtf8(kestrune::appinfo::kVersion));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kestrune::appinfo::kId));
    QApplication app(qtArgc, qtArgv);
    QApplication::setWindowIcon(kestrune::applicationIcon());

    kestrune::QtMessageBoxes boxes(QApplication::applicationName());
    kestrune::Program program(boxes, boxes, kestrune::LeaveEventLoop);
    kestrune::Form1 form(program.presses());
    form.show();
    return app.exec();
}
