#include "SharedObject.h"

#include <string>
#include <utility>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  if defined(__GLIBC__)
#    include <cstdlib>
#    include <link.h>
#    include <memory>
#    include <new>
#    include <system_error>
#    include <vector>
#  endif
#endif

namespace kestrune {

SharedObject::SharedObject(SharedObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedObject& SharedObject::operator=(SharedObject&& other) noexcept {
    if (this != &other) {
        SharedObject previous(std::move(*this)); // closed at the end of this block
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

#if defined(_WIN32)

namespace {
std::string LastErrorText() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = text ? text : "error " + std::to_string(code);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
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
    if (!module) reason = LastErrorText();
    return SharedObject(module);
}

SharedObject SharedObject::OpenFromStandardSearch(const std::string& fileName, std::string& reason) {
    // The safe search: the program's folder, System32 and AddDllDirectory
    // folders; neither the current directory nor PATH.
    HMODULE module = LoadLibraryExW(std::filesystem::path(fileName).c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) reason = LastErrorText();
    return SharedObject(module);
}

SharedObject::Symbol SharedObject::Find(const char* name, std::string& reason) const {
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
    if (!address) reason = LastErrorText();
    return reinterpret_cast<Symbol>(address);
}

#else

namespace {
constexpr int OpenFlags = RTLD_NOW | RTLD_LOCAL;

std::string LoaderError() {
    const char* text = dlerror();
    return text ? text : "unknown loader error";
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
    if (handle_) dlclose(handle_);
}

SharedObject SharedObject::OpenFile(const std::filesystem::path& file, std::string& reason) {
    // A name with a slash is opened as it stands; the caller passes an
    // absolute one, so nothing depends on the current directory.
    void* handle = dlopen(file.c_str(), OpenFlags);
    if (!handle) reason = LoaderError();
    return SharedObject(handle);
}

SharedObject SharedObject::OpenFromStandardSearch(const std::string& fileName, std::string& reason) {
#  if defined(__GLIBC__)
    // An empty entry in LD_LIBRARY_PATH (a stray ':') means the current
    // directory, and any relative entry is resolved against it. When the
    // search holds such an entry, walk its absolute entries here instead of
    // letting the loader search; only ld.so.cache is lost that way.
    std::vector<std::string> directories;
    if (!StandardSearchDirectories(directories, reason)) return SharedObject();
    const auto isAbsolute = [](const std::string& directory) { return directory.starts_with('/'); };
    bool hasRelative = false;
    for (const std::string& directory : directories) hasRelative = hasRelative || !isAbsolute(directory);
    if (hasRelative) {
        reason = fileName + ": not found in the absolute entries of the loader's search path"
                            " (relative entries are not searched)";
        for (const std::string& directory : directories) {
            std::error_code error;
            const std::filesystem::path file = std::filesystem::path(directory) / fileName;
            if (!isAbsolute(directory) || !std::filesystem::exists(file, error)) continue;
            SharedObject library = OpenFile(file, reason);
            if (library.IsOpen()) return library;
        }
        return SharedObject();
    }
#  endif
    void* handle = dlopen(fileName.c_str(), OpenFlags);
    if (!handle) reason = LoaderError();
    return SharedObject(handle);
}

SharedObject::Symbol SharedObject::Find(const char* name, std::string& reason) const {
    dlerror(); // clear any earlier report, so a failure below is ours
    void* address = dlsym(handle_, name);
    if (!address) {
        reason = LoaderError();
        return nullptr;
    }
    return reinterpret_cast<Symbol>(address);
}

#endif

} // namespace kestrune
