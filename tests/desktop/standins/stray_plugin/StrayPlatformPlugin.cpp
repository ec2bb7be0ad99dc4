// A Qt plugin for a platform named "kestrune-stray" that says so on stderr as
// soon as it is loaded. The tests put it in a folder that they name on the
// program's command line: if the program let Qt take that folder as a plugin
// path, Qt would load this file and the line would show. It is no real
// platform, so Qt then goes on to the next platform it is asked for.

#include <QObject>

#include <cstdio>

namespace {

[[maybe_unused]] const bool kAnnounced = [] {
    std::fputs("STRAY PLUGIN LOADED\n", stderr);
    return true;
}();

} // namespace

class StrayPlatformPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "StrayPlatformPlugin.json")
};

#include "StrayPlatformPlugin.moc"
