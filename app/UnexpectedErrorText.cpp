/*
 * Sorts an exception by rethrowing it and catching it by type, then words it for the user or, with
 * the error's own message added, for stderr.
 */
#include "UnexpectedErrorText.h"

#include "AppInfo.h"
#include "ImpossibleLibraryResult.h"
#include "Utf8Text.h"

#include <new>

namespace kestrune {

namespace {

Text Name() { return TextFromUtf8(appinfo::kName); }

Text Unexpected() { return u"An unexpected error ended " + Name(); }

} // namespace

bool IsOutOfMemory(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

Text UnexpectedErrorText(const std::exception_ptr& error) {
    if (!error) return Unexpected() + u".";
    // Must come before the rethrow below, whose catch-all would give std::bad_alloc the general
    // sentence.
    if (IsOutOfMemory(error)) return Name() + u" ran out of memory.";
    try {
        std::rethrow_exception(error);
    } catch (const ImpossibleLibraryResult& impossible) {
        return TextFromUtf8(impossible.what());
    } catch (...) {
        return Unexpected() + u".";
    }
}

Text UnexpectedErrorDetail(const std::exception_ptr& error) {
    if (!error || IsOutOfMemory(error)) return UnexpectedErrorText(error);
    try {
        // Left empty so that control falls to the last return, which gives this error's own
        // sentence without a prefix.
        std::rethrow_exception(error);
    } catch (const ImpossibleLibraryResult&) {
    } catch (const std::exception& other) {
        return Unexpected() + u": " + TextFromUtf8(other.what());
    } catch (...) {}
    // Also reached by a thrown value not derived from std::exception, which has no what() to add.
    return UnexpectedErrorText(error);
}

} // namespace kestrune
