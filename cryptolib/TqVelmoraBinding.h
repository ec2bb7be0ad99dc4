#pragma once
// The program's binding to the tqVelmora shared library: the file is loaded at
// the first call of any operation, each operation is bound by name at its
// first call, and both are kept for the life of the binding (the library is
// unloaded when the binding goes away). A missing file or operation raises
// LibraryUnavailable; nothing of a failure is remembered, so the next call
// tries again. Each binding is independent of every other one.

#include "Library.h"
#include "SharedObject.h"

#include <filesystem>
#include <string>
#include <vector>

#include "tqVelmora.h"

namespace kestrune {

class TqVelmoraBinding : public Library {
public:
    // The platform's file name of the library (libtqVelmora.so.1, the
    // SONAME's file, or tqVelmora.dll), as the build names it.
    static const char* const FileName;

    // The library folder of the prefix the program was built to be installed
    // to, an absolute path compiled in; empty on Windows, where the library
    // is installed beside the program.
    static const char* const InstalledLibraryDirectory;

    // The program's binding: the library is looked for in the executable's
    // own folder, then in InstalledLibraryDirectory.
    TqVelmoraBinding();

    // A binding that looks for the library in `folders`, in order. A folder
    // that is empty or relative is skipped: it would depend on the current
    // directory. A folder that does not hold the file sends the search on to
    // the next one; a file that is there but refused ends it, reported. No
    // other place is ever searched.
    explicit TqVelmoraBinding(std::vector<std::filesystem::path> folders);

    ~TqVelmoraBinding() override;
    TqVelmoraBinding(const TqVelmoraBinding&) = delete;
    TqVelmoraBinding& operator=(const TqVelmoraBinding&) = delete;

#define KESTRUNE_BINDING_OPERATION(result, name, parameters, arguments) result name parameters override;
    TQVELMORA_OPERATIONS(KESTRUNE_BINDING_OPERATION)
#undef KESTRUNE_BINDING_OPERATION

private:
    // The loaded library, loading it first if need be.
    const SharedObject& Loaded();
    // The operation `name`, bound into `slot` first if need be.
    template <typename Function>
    Function Bound(Function& slot, const char* name);

    std::vector<std::filesystem::path> folders_;
    std::string loadedFrom_; // the file the library came from, for messages
    SharedObject library_;

    // Each null until bound at its first call; they point into library_.
    struct Operations {
#define KESTRUNE_BINDING_SLOT(result, name, parameters, arguments) decltype(&::name) name = nullptr;
        TQVELMORA_OPERATIONS(KESTRUNE_BINDING_SLOT)
#undef KESTRUNE_BINDING_SLOT
    } operations_;
};

} // namespace kestrune
