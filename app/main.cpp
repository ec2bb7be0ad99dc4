#include "AppInfo.h"
#include "ApplicationIcon.h"
#include "BuiltInSettings.h"
#include "Form1.h"
#include "QtMessageBoxes.h"
#include "RoundTripHandlers.h"
#include "TqVelmoraBinding.h"

#include <QApplication>

// Starts Qt with the application description and shows Form1; nothing of the
// program's own runs, and the library is not loaded, until a button is pressed.
// No application display name is set, so window titles stay exactly as given.
int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QString::fromUtf8(kestrune::appinfo::kName));
    QApplication::setApplicationVersion(QString::fromUtf8(kestrune::appinfo::kVersion));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kestrune::appinfo::kId));
    QApplication app(argc, argv);
    QApplication::setWindowIcon(kestrune::applicationIcon());

    kestrune::TqVelmoraBinding library;
    kestrune::BuiltInSettings settings;
    kestrune::QtMessageBoxes boxes(QApplication::applicationName());
    kestrune::RoundTripContext context{library, settings, boxes};
    kestrune::RoundTripHandlers handlers(context);
    kestrune::Form1 form(handlers, kestrune::ClickDispatch(boxes));
    form.show();
    return app.exec();
}
