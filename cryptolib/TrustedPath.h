#pragma once
// Whether other users could have put a library file where it is, or changed
// it since. The rule is OpenSSH's for its keys: the file and every folder
// above it, from the root down, must belong to root or to this user and be
// writable by neither group nor others. A world-writable folder with the
// sticky bit (/tmp) is refused as well: the bit keeps others from renaming
// what is there, but not from putting their own files and folders there first,
// and a program copied under it is a scratch copy, not a place that libraries
// are installed to. Access control lists are not read (OpenSSH reads none).
// POSIX only.

#include <filesystem>
#include <string>

namespace kestrune {

// What makes `file`, opened as `descriptor`, untrusted: empty if nothing, else
// a phrase that follows the file's name ("is refused, because other users can
// write to the folder /tmp"). The folders are checked along `file` as given
// (which must be absolute) and along the path its links resolve to, and the
// file at the resolved path must be the very one that `descriptor` opened.
std::string UntrustedPathProblem(const std::filesystem::path& file, int descriptor);

} // namespace kestrune
