#pragma once
// A loaded shared library (a .so through dlopen, a DLL through LoadLibraryExW)
// that is closed when the object goes away. Opening reports failure through
// the loader's own reason instead of throwing, so the caller can try the next
// place and name every attempt in one message.

#include <filesystem>
#include <string>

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
    // On failure returns a closed object and sets `reason`.
    static SharedObject OpenFile(const std::filesystem::path& file, std::string& reason);

    // Opens the library `fileName` (a bare name) through the loader's standard
    // search, leaving out the current directory and every other relative
    // entry of that search. On POSIX systems each file found is checked as by
    // OpenFile, and one that fails is passed over for the next entry. On
    // failure returns a closed object and sets `reason`.
    static SharedObject OpenFromStandardSearch(const std::string& fileName, std::string& reason);

    bool IsOpen() const { return handle_ != nullptr; }

    // The exported function `name`, or null with `reason` set. The object must be open.
    Symbol Find(const char* name, std::string& reason) const;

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
