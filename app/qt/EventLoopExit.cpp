/*
 * Chooses how to end the program by whether the calling thread is inside an event loop.
 */
#include "EventLoopExit.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>

namespace kestrune {

void LeaveEventLoop(int status) {
    // With no loop running, QCoreApplication::exit() would do nothing and the program would carry
    // on.
    if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(status);
    } else {
        std::exit(status);
    }
}

} // namespace kestrune
