#pragma once
// What the binding's tests read from its failures: the message that a
// LibraryUnavailable carries, and paths written as those messages write them.

#include "LibraryUnavailable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kestrune::testing {

// The message of the LibraryUnavailable that `call` raises; a test failure
// when it raises none.
inline std::string UnavailableMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const LibraryUnavailable& error) {
        return error.what();
    }
    ADD_FAILURE() << "no LibraryUnavailable was raised";
    return {};
}

// A path as the binding's messages write it (UTF-8, the system's separators).
inline std::string Utf8(std::filesystem::path path) {
    const std::u8string text = path.make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

} // namespace kestrune::testing
