#include "TqVelmoraBinding.h"

#include "LibraryUnavailable.h"
#include "ProgramDirectory.h"

#include <type_traits>
#include <utility>

namespace kestrune {

// The list of operations and the library's header must agree on every one.
#define KESTRUNE_MATCHES_HEADER(result, name, parameters, arguments)                                                   \
  static_assert(std::is_same_v<decltype(&::name), result(*) parameters>,                                               \
                #name " is declared differently in tqVelmora.h and in its list");
TQVELMORA_OPERATIONS(KESTRUNE_MATCHES_HEADER)
#undef KESTRUNE_MATCHES_HEADER

namespace {
// A path in UTF-8, as the messages are (string() would use the ANSI code
// page on Windows, and fail on a folder name that it cannot hold), with the
// system's own separators.
std::string Utf8(std::filesystem::path path) {
    const std::u8string text = path.make_preferred().u8string();
    return std::string(text.begin(), text.end());
}
} // namespace

const char* const TqVelmoraBinding::FileName = KESTRUNE_TQVELMORA_FILE_NAME;

TqVelmoraBinding::TqVelmoraBinding() : TqVelmoraBinding(ProgramDirectory(), true) {}

TqVelmoraBinding::TqVelmoraBinding(std::filesystem::path programDirectory, bool searchStandardPath)
    : programDirectory_(std::move(programDirectory)), searchStandardPath_(searchStandardPath) {}

TqVelmoraBinding::~TqVelmoraBinding() = default;

const SharedObject& TqVelmoraBinding::Loaded() {
    if (library_.IsOpen()) return library_;

    // Every place tried, with the loader's reason, goes into the one message.
    std::string attempts;
    // The reason mostly starts with the file tried ("<file>: ..." from the
    // loader, "<file> is cut short" from the file check); it is not named
    // twice then.
    const auto tried = [&attempts](const std::string& where, const std::string& reason) {
        const bool named = reason.starts_with(where + ": ") || reason.starts_with(where + " ");
        attempts += (attempts.empty() ? "" : "; ") + (named ? reason : where + ": " + reason);
    };
    if (programDirectory_.is_absolute()) {
        const std::filesystem::path file = programDirectory_ / FileName;
        std::string reason;
        library_ = SharedObject::OpenFile(file, reason);
        if (library_.IsOpen()) {
            loadedFrom_ = Utf8(file);
            return library_;
        }
        tried(Utf8(file), reason);
    }
    if (searchStandardPath_) {
        std::string reason;
        library_ = SharedObject::OpenFromStandardSearch(FileName, reason);
        if (library_.IsOpen()) {
            loadedFrom_ = FileName;
            return library_;
        }
        tried("standard search", reason);
    }
    if (attempts.empty()) tried(FileName, "no place to look for it");
    throw LibraryUnavailable("The library " + std::string(FileName) + " cannot be loaded (" + attempts + ")");
}

template <typename Function>
Function TqVelmoraBinding::Bound(Function& slot, const char* name) {
    if (slot) return slot;
    const SharedObject& library = Loaded();
    std::string reason;
    const SharedObject::Symbol symbol = library.Find(name, reason);
    if (!symbol)
        throw LibraryUnavailable("The library " + loadedFrom_ + " has no operation " + name + " (" + reason + ")");
    slot = reinterpret_cast<Function>(symbol);
    return slot;
}

#define KESTRUNE_BINDING_OPERATION(result, name, parameters, arguments)                                                \
  result TqVelmoraBinding::name parameters { return Bound(operations_.name, #name) arguments; }
TQVELMORA_OPERATIONS(KESTRUNE_BINDING_OPERATION)
#undef KESTRUNE_BINDING_OPERATION

} // namespace kestrune
