#include "SharedObject.h"

#include <string>
#include <utility>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <cerrno>
#  include <cstring>
#  include <dlfcn.h>
#  include <sys/resource.h>
#  if defined(__GLIBC__)
#    include <libintl.h>
#  endif
#endif

namespace kestrune {

SharedObject::SharedObject(SharedObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {
#if !defined(_WIN32)
    file_ = std::move(other.file_);
#endif
}

SharedObject& SharedObject::operator=(SharedObject&& other) noexcept {
    if (this != &other) {
        SharedObject previous(std::move(*this)); // closed at the end of this block
        handle_ = std::exchange(other.handle_, nullptr);
#if !defined(_WIN32)
        file_ = std::move(other.file_);
#endif
    }
    return *this;
}

#if defined(_WIN32)

namespace {
// The system's text for `code` in UTF-8 (the ANSI code page may not hold the
// system's language), without its line end and final full stop, for a
// refusal that has no sentence of its own.
std::string SystemText(DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = text ? text : L"";
    if (text) LocalFree(text);
    // Some texts have a place for the file's name, which the message gives already.
    for (std::size_t at = wide.find(L"%1"); at != std::wstring::npos; at = wide.find(L"%1", at))
        wide.replace(at, 2, L"the file");
    while (!wide.empty() &&
           (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' || wide.back() == L'.'))
        wide.pop_back();
    std::string reason = "error " + std::to_string(code);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size > 1) {
        std::string utf8(static_cast<std::size_t>(size - 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), size, nullptr, nullptr);
        reason += ": " + utf8;
    }
    return reason;
}

// The loader's error `code` for `file`, as the binding tells it.
OpenFailure LoadFailure(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: // removed since it was looked at
        return {OpenFailure::Kind::Missing, {}};
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_BAD_FORMAT:
    case ERROR_INVALID_EXE_SIGNATURE: return {OpenFailure::Kind::Refused, "is not a valid 64-bit DLL"};
    case ERROR_ACCESS_DENIED: return {OpenFailure::Kind::Refused, "cannot be read (access is denied)"};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT: return {OpenFailure::Kind::OutOfMemory, {}};
    case ERROR_MOD_NOT_FOUND: // the file is there: a DLL it imports is not
        return {OpenFailure::Kind::NotLoaded, "a DLL that it needs cannot be found"};
    default: return {OpenFailure::Kind::NotLoaded, SystemText(code)};
    }
}
} // namespace

SharedObject::~SharedObject() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

SharedObject SharedObject::OpenFile(const std::filesystem::path& file, OpenFailure& failure) {
    // The loader says "module not found" for a missing file and for a missing
    // DLL that the file imports, and "access denied" for a folder: what is
    // there is looked at first.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        failure = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                      ? OpenFailure{OpenFailure::Kind::Missing, {}}
                      : OpenFailure{OpenFailure::Kind::Refused, "cannot be examined (" + SystemText(code) + ")"};
        return SharedObject();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = {OpenFailure::Kind::Refused, "is a folder, not a DLL"};
        return SharedObject();
    }
    // The library's own dependencies come from its folder and the system.
    HMODULE module =
        LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) failure = LoadFailure(GetLastError());
    return SharedObject(module);
}

SharedObject::Symbol SharedObject::Find(const char* name) const {
    return reinterpret_cast<Symbol>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

namespace {
std::string LoaderError() {
    const char* text = dlerror();
    return text ? text : "unknown loader error";
}

// Whether the loader's reason holds `phrase`, in English or, with glibc, in
// the language that the loader's texts are translated to.
bool Says(const std::string& reason, const char* phrase) {
    if (reason.find(phrase) != std::string::npos) return true;
#  if defined(__GLIBC__)
    if (reason.find(dgettext("libc", phrase)) != std::string::npos) return true;
#  endif
    return false;
}

// Whether the loader's reason means that memory ran out: the system's text
// for ENOMEM, or a mapping that failed while the address space or the data
// size is limited (glibc adds no reason to a failed mapping, and leaves no
// ENOMEM in errno after dlopen).
bool MeansOutOfMemory(const std::string& reason) {
    if (reason.find(std::strerror(ENOMEM)) != std::string::npos || Says(reason, "out of memory")) return true;
    const bool mappingFailed =
        Says(reason, "failed to map segment from shared object") || Says(reason, "cannot map zero-fill pages");
    const auto limited = [](int resource) {
        struct rlimit limit {};
        return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    };
    return mappingFailed && (limited(RLIMIT_AS) || limited(RLIMIT_DATA));
}
} // namespace

SharedObject::~SharedObject() {
    if (!handle_) return;
    dlclose(handle_);
    // Should the library stay loaded all the same (another handle holds it,
    // or it cannot be unloaded), the loader still knows it by the name of our
    // descriptor: that name must never come to mean another file.
    if (void* stillLoaded = dlopen(file_.LoaderName().c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(stillLoaded);
        file_.Abandon();
    }
}

SharedObject SharedObject::OpenFile(const std::filesystem::path& file, OpenFailure& failure) {
    // A name with a slash is opened as it stands, without any search; the
    // caller passes an absolute one, so nothing depends on the current
    // directory. The loader gets the file that passed the checks through its
    // descriptor, so a file put in its place meanwhile is not the one loaded.
    LibraryFile checked = LibraryFile::OpenChecked(file, failure);
    if (!checked.IsOpen()) return SharedObject();
    void* handle = dlopen(checked.LoaderName().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The reason starts with the name the loader was given (the
        // descriptor's), which the message replaces with the file's own.
        std::string reason = LoaderError();
        const std::string alias = checked.LoaderName() + ": ";
        if (reason.starts_with(alias)) reason.erase(0, alias.size());
        failure = MeansOutOfMemory(reason) ? OpenFailure{OpenFailure::Kind::OutOfMemory, {}}
                                           : OpenFailure{OpenFailure::Kind::NotLoaded, std::move(reason)};
        return SharedObject();
    }
    SharedObject library(handle);
    library.file_ = std::move(checked);
    return library;
}

SharedObject::Symbol SharedObject::Find(const char* name) const {
    return reinterpret_cast<Symbol>(dlsym(handle_, name));
}

#endif

} // namespace kestrune
