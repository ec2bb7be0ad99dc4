#include "LibraryMessages.h"

namespace kestrune {

std::string LibraryNotFound(const std::string& fileName, const std::vector<std::string>& folders) {
    if (folders.empty())
        return "Kestrune cannot find the library " + fileName + ", because it cannot tell which folder it runs from.";
    std::string places;
    for (const std::string& folder : folders) places += (places.empty() ? "in " : " or in ") + folder;
    return "Kestrune cannot find the library " + fileName + " " + places + ".";
}

std::string LibraryNotOpened(const std::string& file, const OpenFailure& failure) {
    switch (failure.kind) {
    case OpenFailure::Kind::OutOfMemory: return "Kestrune ran out of memory while loading the library " + file + ".";
    case OpenFailure::Kind::NotLoaded:
        return "The library file " + file + " cannot be loaded (" + failure.detail + ").";
    case OpenFailure::Kind::Missing: // not expected here, but told plainly all the same
        return "The library file " + file + " is missing.";
    case OpenFailure::Kind::Refused: break;
    }
    return "The library file " + file + " " + failure.detail + ".";
}

std::string OperationNotFound(const std::string& file, const std::string& name) {
    return "The library " + file + " has no operation " + name + ".";
}

} // namespace kestrune
