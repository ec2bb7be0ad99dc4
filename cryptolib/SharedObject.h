#pragma once
// A loaded shared library (a .so through dlopen, a DLL through LoadLibraryExW)
// that is closed when the object goes away. Opening reports failure as an
// OpenFailure instead of throwing, so that the caller can tell a missing file,
// for which it may try the next place, from one that it must report.

#include "OpenFailure.h"

#include <filesystem>

#if !defined(_WIN32)
#  include "LibraryFileCheck.h"
#endif

namespace kestrune {

class SharedObject {
public:
    // The address of an exported function, to be cast to its real type.
    using Symbol = void (*)();

    SharedObject() = default;
    ~SharedObject();
    SharedObject(SharedObject&& other) noexcept;
    SharedObject& operator=(SharedObject&& other) noexcept;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    // Opens the library at exactly `file`, which must be an absolute path; no
    // search takes place. On POSIX systems the file is checked first (see
    // LibraryFile) and a file that fails the check never reaches the loader.
    // On failure returns a closed object and sets `failure`.
    static SharedObject OpenFile(const std::filesystem::path& file, OpenFailure& failure);

    bool IsOpen() const { return handle_ != nullptr; }

    // The exported function `name`, or null if the library has none. The
    // object must be open.
    Symbol Find(const char* name) const;

private:
    explicit SharedObject(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
#if !defined(_WIN32)
    // The checked file the library was loaded from; the loader knows the
    // library by its descriptor's name, so it stays open while loaded.
    LibraryFile file_;
#endif
};

} // namespace kestrune
