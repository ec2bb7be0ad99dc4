#include "TqVelmoraBinding.h"

#include "LibraryMessages.h"
#include "LibraryUnavailable.h"
#include "ProgramDirectory.h"

#include <algorithm>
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
#if defined(KESTRUNE_INSTALLED_LIBRARY_DIR)
const char* const TqVelmoraBinding::InstalledLibraryDirectory = KESTRUNE_INSTALLED_LIBRARY_DIR;
#else
const char* const TqVelmoraBinding::InstalledLibraryDirectory = "";
#endif

TqVelmoraBinding::TqVelmoraBinding() : TqVelmoraBinding({ProgramDirectory(), InstalledLibraryDirectory}) {}

TqVelmoraBinding::TqVelmoraBinding(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}

TqVelmoraBinding::~TqVelmoraBinding() = default;

const SharedObject& TqVelmoraBinding::Loaded() {
    if (library_.IsOpen()) return library_;

    std::vector<std::filesystem::path> searched;
    for (const std::filesystem::path& folder : folders_) {
        if (!folder.is_absolute() || std::find(searched.begin(), searched.end(), folder) != searched.end()) continue;
        const std::filesystem::path file = folder / FileName;
        OpenFailure failure;
        library_ = SharedObject::OpenFile(file, failure);
        if (library_.IsOpen()) {
            loadedFrom_ = Utf8(file);
            return library_;
        }
        // Only a file that is not there at all lets the search go on: one that
        // is refused is never replaced silently by one found elsewhere.
        if (failure.kind != OpenFailure::Kind::Missing) throw LibraryUnavailable(LibraryNotOpened(Utf8(file), failure));
        searched.push_back(folder);
    }
    std::vector<std::string> places;
    for (const std::filesystem::path& folder : searched) places.push_back(Utf8(folder));
    throw LibraryUnavailable(LibraryNotFound(FileName, places));
}

template <typename Function>
Function TqVelmoraBinding::Bound(Function& slot, const char* name) {
    if (slot) return slot;
    const SharedObject::Symbol symbol = Loaded().Find(name);
    if (!symbol) throw LibraryUnavailable(OperationNotFound(loadedFrom_, name));
    slot = reinterpret_cast<Function>(symbol);
    return slot;
}

#define KESTRUNE_BINDING_OPERATION(result, name, parameters, arguments)                                                \
  result TqVelmoraBinding::name parameters { return Bound(operations_.name, #name) arguments; }
TQVELMORA_OPERATIONS(KESTRUNE_BINDING_OPERATION)
#undef KESTRUNE_BINDING_OPERATION

} // namespace kestrune
