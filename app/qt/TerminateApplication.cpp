#include "ClickDispatch.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>

namespace kestrune {

// Leaves the running Qt event loop with status, so that QApplication::exec()
// returns it; without a running loop, exits at once.
void TerminateApplication(int status) {
    if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(status);
    } else {
        std::exit(status);
    }
}

} // namespace kestrune
