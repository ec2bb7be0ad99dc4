#pragma once
// Folders for the binding's tests: a fresh temporary folder removed at the
// end of the test, and a change of the current directory that is undone.
// On POSIX systems the folders are made in the build's scratch folder, out
// of other users' reach: the binding refuses a library in a folder under a
// world-writable one such as /tmp.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#if !defined(_WIN32)
#  include <unistd.h>
#endif

namespace kestrune::testing {

class TemporaryDirectory {
public:
#if defined(_WIN32)
    TemporaryDirectory() {
        // A new folder of a random name; create_directory fails on one that exists.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("kestrune-binding-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) path_ = std::filesystem::canonical(candidate);
        }
        if (path_.empty()) throw std::runtime_error("no temporary folder");
    }
#else
    // A new folder (mode 0700) in `parent`.
    explicit TemporaryDirectory(const std::filesystem::path& parent = KESTRUNE_TEST_SCRATCH) {
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / "kestrune-binding-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + parent.string());
        path_ = std::filesystem::canonical(pattern);
    }
#endif
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Copies `library` into this folder under the library's file name.
    void Place(const std::filesystem::path& library, const std::filesystem::path& subfolder = {}) const {
        std::filesystem::create_directories(path_ / subfolder);
        std::filesystem::copy_file(library, path_ / subfolder / LIBRARY_FILE_NAME);
    }

private:
    std::filesystem::path path_;
};

class ChangedCurrentDirectory {
public:
    explicit ChangedCurrentDirectory(const std::filesystem::path& directory)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~ChangedCurrentDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    ChangedCurrentDirectory(const ChangedCurrentDirectory&) = delete;
    ChangedCurrentDirectory& operator=(const ChangedCurrentDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace kestrune::testing
