#pragma once
// Whether other users could have put a library file where it is, or changed
// it since. The rule is OpenSSH's for its keys: the file and every folder
// above it, from the root down, must belong to root or to this user and be
// writable by neither group nor others, with one exception that OpenSSH
// does not make: a folder above the one that holds the file may be writable
// by others if it is sticky, as /tmp is, because then nobody but an entry's
// owner can remove or rename that entry, and the entry below it (a link
// too) must belong to root or to this user. The file's own folder is never
// let through when others can write to it. Access control lists are not read
// (OpenSSH reads none).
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
