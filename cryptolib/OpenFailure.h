#pragma once
// Why a library file could not be opened, sorted by what the user is told.

#include <string>

namespace kestrune {

struct OpenFailure {
    enum class Kind {
        // Nothing is there under the name: the next place may be tried.
        Missing,
        // Something is there, but it is not used; `detail` says why, as a
        // phrase that follows the file's name ("is cut short (...)").
        Refused,
        // Memory ran out while the library was being loaded.
        OutOfMemory,
        // The file passed every check, but the loader could not load it;
        // `detail` is the loader's reason.
        NotLoaded,
    };
    Kind kind = Kind::NotLoaded;
    std::string detail;
};

} // namespace kestrune
