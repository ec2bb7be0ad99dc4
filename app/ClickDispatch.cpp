#include "ClickDispatch.h"

#include "AppInfo.h"
#include "LibraryUnavailable.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <exception>
#include <utility>

namespace kestrune {

namespace {

Text FromUtf8(const char* message) { return QString::fromUtf8(message).toStdU16String(); }

// "An unexpected error ended <the application's name>".
Text UnexpectedError() { return u"An unexpected error ended " + FromUtf8(appinfo::kName); }

} // namespace

void TerminateApplication(int status) {
    if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(status);
    } else {
        std::exit(status);
    }
}

ClickDispatch::ClickDispatch(MessageBoxes& boxes, Terminate terminate)
    : boxes_(boxes), terminate_(std::move(terminate)) {}

void ClickDispatch::run(const std::function<void()>& handler) noexcept {
    Text unexpected;
    try {
        try {
            handler();
            return;
        } catch (const LibraryUnavailable& error) {
            boxes_.show(FromUtf8(error.what()), std::nullopt, MB_ICONERROR);
            return;
        }
    } catch (const std::exception& error) {
        // From the handler, or from the box that reported LibraryUnavailable.
        try {
            unexpected = UnexpectedError() + u": " + FromUtf8(error.what());
        } catch (...) {
            unexpected.clear();
        }
    } catch (...) {}
    reportUnexpected(unexpected);
}

void ClickDispatch::reportUnexpected(const Text& text) noexcept {
    try {
        boxes_.show(text.empty() ? UnexpectedError() + u"." : text, std::nullopt, MB_ICONERROR);
    } catch (...) {
        // Nothing more can be reported; the program ends all the same.
    }
    try {
        terminate_(kUnexpectedErrorStatus);
    } catch (...) {
        std::exit(kUnexpectedErrorStatus);
    }
}

} // namespace kestrune
