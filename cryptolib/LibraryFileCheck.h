#pragma once
// A candidate library file, looked at before the loader sees it. The loader
// maps whatever it is given: a file cut short makes it map segments past the
// end of the file (touching them kills the process with SIGBUS), a FIFO or a
// device makes its open() wait for ever, and a file for another processor is
// reported with a misleading reason. So each candidate is opened here without
// blocking, refused unless it is a regular file holding a shared library for
// this machine whose loadable segments lie inside it, and then handed to the
// loader by a name that opens this very file, whatever its path has become.
// A file that other users could have put there or changed is refused too (see
// TrustedPath.h). POSIX only: the Windows loader checks the file itself.

#include "OpenFailure.h"

#include <filesystem>
#include <string>
#include <utility>

namespace kestrune {

class LibraryFile {
public:
    LibraryFile() = default;
    ~LibraryFile();
    LibraryFile(LibraryFile&& other) noexcept;
    LibraryFile& operator=(LibraryFile&& other) noexcept;
    LibraryFile(const LibraryFile&) = delete;
    LibraryFile& operator=(const LibraryFile&) = delete;

    // Opens `file`, an absolute path (O_NONBLOCK, so that a FIFO cannot hold
    // the program), and checks it. Otherwise returns a closed object and sets
    // `failure`: Missing when nothing at all is there (a link that leads
    // nowhere is Refused), else why the file is not used.
    static LibraryFile OpenChecked(const std::filesystem::path& file, OpenFailure& failure);

    bool IsOpen() const { return descriptor_ >= 0; }

    // The name under which the loader opens exactly the file that was
    // checked: /proc/self/fd/N, valid while this object keeps N open.
    std::string LoaderName() const;

    // The path the file was opened by.
    const std::filesystem::path& Path() const { return path_; }

    // Gives up the descriptor without closing it: N stays taken for the life
    // of the process, and with it the loader's name for the file.
    void Abandon() { descriptor_ = -1; }

private:
    LibraryFile(int descriptor, std::filesystem::path path) : descriptor_(descriptor), path_(std::move(path)) {}
    int descriptor_ = -1;
    std::filesystem::path path_;
};

// What is wrong with the open file `descriptor` as a shared library for this
// machine: empty if nothing, else a phrase such as "is cut short", "is not a
// regular file", "is built for another kind of processor" or "is not a shared
// library", possibly followed by details in parentheses.
std::string LibraryFileProblem(int descriptor);

} // namespace kestrune
