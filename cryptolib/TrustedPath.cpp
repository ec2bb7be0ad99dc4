#include "TrustedPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {

namespace {

constexpr mode_t WritableByOthers = S_IWGRP | S_IWOTH;

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == geteuid(); }

std::string Mode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// What makes one folder untrusted, or empty. stat() follows a link: the folder
// that holds the link is checked as the folder before. Others may not write
// to the folder that holds the file. A folder above it may be one that they
// can write to if it is sticky, as /tmp is: there nobody but its owner and
// the owner of an entry can remove or rename that entry, and the entry below
// it, checked next, must be root's or ours.
std::string FolderProblem(const std::filesystem::path& folder, bool holdsFile, bool& shared) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return "is refused, because the folder " + folder.string() + " cannot be examined (" + std::strerror(errno) +
               ")";
    if (!TrustedOwner(status.st_uid))
        return "is refused, because the folder " + folder.string() + " belongs to another user (uid " +
               std::to_string(status.st_uid) + ")";
    // Below a shared folder the name itself must be ours: a link that
    // another user put there could be pointed elsewhere at any time.
    struct stat entry {};
    if (shared && (lstat(folder.c_str(), &entry) != 0 || !TrustedOwner(entry.st_uid)))
        return "is refused, because the entry " + folder.string() + " belongs to another user (uid " +
               std::to_string(entry.st_uid) + ")";
    shared = (status.st_mode & WritableByOthers) != 0;
    if (shared && (holdsFile || (status.st_mode & S_ISVTX) == 0))
        return "is refused, because other users can write to the folder " + folder.string() + " (its mode is " +
               Mode(status.st_mode) + ")";
    return {};
}

// Every folder from the root down to the one that holds `file`.
std::string FoldersProblem(const std::filesystem::path& file) {
    const std::filesystem::path holder = file.parent_path();
    std::filesystem::path folder = file.root_path();
    bool shared = false;
    std::string problem = FolderProblem(folder, folder == holder, shared);
    for (const std::filesystem::path& part : holder.relative_path()) {
        if (!problem.empty()) break;
        folder /= part;
        problem = FolderProblem(folder, folder == holder, shared);
    }
    return problem;
}

} // namespace

std::string UntrustedPathProblem(const std::filesystem::path& file, int descriptor) {
    if (!file.is_absolute()) return "is refused, because its path is not absolute";
    struct stat opened {};
    if (fstat(descriptor, &opened) != 0) return "cannot be examined (" + std::string(std::strerror(errno)) + ")";
    if (!TrustedOwner(opened.st_uid))
        return "is refused, because it belongs to another user (uid " + std::to_string(opened.st_uid) + ")";
    if ((opened.st_mode & WritableByOthers) != 0)
        return "is refused, because other users can write to it (its mode is " + Mode(opened.st_mode) + ")";

    if (std::string problem = FoldersProblem(file); !problem.empty()) return problem;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(file, error);
    if (error) return "cannot be resolved (" + error.message() + ")";
    if (resolved != file) {
        if (std::string problem = FoldersProblem(resolved); !problem.empty()) return problem;
    }
    // The checks above went by name, the load goes by descriptor: both must
    // mean the same file, or a link was changed in between.
    struct stat there {};
    if (stat(resolved.c_str(), &there) != 0 || there.st_dev != opened.st_dev || there.st_ino != opened.st_ino)
        return "is refused, because it was replaced while it was being checked";
    return {};
}

} // namespace kestrune
