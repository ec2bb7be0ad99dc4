#include "SharedObject.h"

#include <string>
#include <utility>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  if defined(__GLIBC__)
#    include <algorithm>
#    include <cstdlib>
#    include <link.h>
#    include <memory>
#    include <new>
#    include <system_error>
#    include <vector>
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
// The system's own text for the last error, in UTF-8 like every message of
// the binding (the ANSI code page may not hold the system's language). The
// text of a loader's refusal has a place for the file's name ("%1 is not a
// valid Win32 application"): `subject` is put there.
std::string LastErrorText(const std::wstring& subject) {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = text ? text : L"";
    if (text) LocalFree(text);
    for (std::size_t at = wide.find(L"%1"); at != std::wstring::npos; at = wide.find(L"%1", at + subject.size()))
        wide.replace(at, 2, subject);
    std::string reason;
    if (!wide.empty()) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
            reason.resize(static_cast<std::size_t>(size - 1));
            WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, reason.data(), size, nullptr, nullptr);
        }
    }
    if (reason.empty()) reason = "error " + std::to_string(code);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}
} // namespace

SharedObject::~SharedObject() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

SharedObject SharedObject::OpenFile(const std::filesystem::path& file, std::string& reason) {
    // The library's own dependencies come from its folder and the system.
    HMODULE module =
        LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) reason = LastErrorText(std::filesystem::path(file).make_preferred().wstring());
    return SharedObject(module);
}

SharedObject SharedObject::OpenFromStandardSearch(const std::string& fileName, std::string& reason) {
    // The safe search: the program's folder, System32 and AddDllDirectory
    // folders; neither the current directory nor PATH.
    HMODULE module = LoadLibraryExW(std::filesystem::path(fileName).c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) reason = LastErrorText(std::filesystem::path(fileName).wstring());
    return SharedObject(module);
}

SharedObject::Symbol SharedObject::Find(const char* name, std::string& reason) const {
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
    if (!address) reason = LastErrorText(std::filesystem::path(name).wstring());
    return reinterpret_cast<Symbol>(address);
}

#else

namespace {
constexpr int OpenFlags = RTLD_NOW | RTLD_LOCAL;

std::string LoaderError() {
    const char* text = dlerror();
    return text ? text : "unknown loader error";
}

// The loader's reason, which starts with the name it was given for `file`
// (the descriptor's), told with the file's own name instead.
std::string LoaderErrorFor(const LibraryFile& file) {
    std::string reason = LoaderError();
    const std::string alias = file.LoaderName() + ":";
    if (file.IsOpen() && reason.starts_with(alias)) reason.replace(0, alias.size() - 1, file.Path().string());
    return reason;
}

#  if defined(__GLIBC__)
// The directories that dlopen of a bare name walks for this program, in
// order (LD_LIBRARY_PATH, RUNPATH, the system folders), as the loader itself
// reports them. Returns false, with `reason`, if the loader cannot tell.
bool StandardSearchDirectories(std::vector<std::string>& directories, std::string& reason) {
    void* program = dlopen(nullptr, RTLD_NOW);
    if (!program) {
        reason = LoaderError();
        return false;
    }
    Dl_serinfo size{};
    bool ok = dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0;
    if (ok) {
        std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(static_cast<Dl_serinfo*>(std::malloc(size.dls_size)),
                                                               &std::free);
        if (!info) throw std::bad_alloc();
        *info = size;
        ok = dlinfo(program, RTLD_DI_SERINFO, info.get()) == 0;
        for (unsigned i = 0; ok && i < info->dls_cnt; ++i) directories.emplace_back(info->dls_serpath[i].dls_name);
    }
    if (!ok) reason = "cannot read the loader's search path: " + LoaderError();
    dlclose(program);
    return ok;
}
#  endif
} // namespace

SharedObject::~SharedObject() {
    if (!handle_) return;
    dlclose(handle_);
    if (!file_.IsOpen()) return; // loaded by the loader's own search
    // Should the library stay loaded all the same (another handle holds it,
    // or it cannot be unloaded), the loader still knows it by the name of our
    // descriptor: that name must never come to mean another file.
    if (void* stillLoaded = dlopen(file_.LoaderName().c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(stillLoaded);
        file_.Abandon();
    }
}

SharedObject SharedObject::OpenFile(const std::filesystem::path& file, std::string& reason) {
    // A name with a slash is opened as it stands; the caller passes an
    // absolute one, so nothing depends on the current directory. The loader
    // gets the file that passed the check through its descriptor, so a file
    // put in its place meanwhile is not the one loaded.
    LibraryFile checked = LibraryFile::OpenChecked(file, reason);
    if (!checked.IsOpen()) return SharedObject();
    void* handle = dlopen(checked.LoaderName().c_str(), OpenFlags);
    if (!handle) {
        reason = LoaderErrorFor(checked);
        return SharedObject();
    }
    SharedObject library(handle);
    library.file_ = std::move(checked);
    return library;
}

SharedObject SharedObject::OpenFromStandardSearch(const std::string& fileName, std::string& reason) {
#  if defined(__GLIBC__)
    // The loader would open whatever file of that name it meets first, so
    // each one is found here, in the loader's order, and loaded by OpenFile,
    // which checks it. One that fails is passed over for the next, as the
    // loader itself passes over a library for another processor. An empty
    // entry in LD_LIBRARY_PATH (a stray ':') means the current directory and
    // a relative entry is resolved against it: such entries are skipped.
    std::vector<std::string> directories;
    if (!StandardSearchDirectories(directories, reason)) return SharedObject();
    bool hasRelative = false;
    std::vector<std::string> walked;
    std::string refusals;
    for (const std::string& directory : directories) {
        if (!directory.starts_with('/')) {
            hasRelative = true;
            continue;
        }
        if (std::find(walked.begin(), walked.end(), directory) != walked.end()) continue;
        walked.push_back(directory);
        std::error_code error;
        const std::filesystem::path file = std::filesystem::path(directory) / fileName;
        if (!std::filesystem::exists(file, error)) continue;
        std::string why;
        SharedObject library = OpenFile(file, why);
        if (library.IsOpen()) return library;
        refusals += (refusals.empty() ? "" : "; ") + why;
    }
    if (!refusals.empty()) {
        reason = refusals;
        return SharedObject();
    }
    if (hasRelative) {
        reason = fileName + ": not found in the absolute entries of the loader's search path"
                            " (relative entries are not searched)";
        return SharedObject();
    }
    // In none of those folders: only the loader's cache (ld.so.cache) is
    // left, which the loader alone reads.
#  endif
    void* handle = dlopen(fileName.c_str(), OpenFlags);
    if (!handle) reason = LoaderError();
    return SharedObject(handle);
}

SharedObject::Symbol SharedObject::Find(const char* name, std::string& reason) const {
    dlerror(); // clear any earlier report, so a failure below is ours
    void* address = dlsym(handle_, name);
    if (!address) {
        reason = LoaderErrorFor(file_);
        return nullptr;
    }
    return reinterpret_cast<Symbol>(address);
}

#endif

} // namespace kestrune
