// Library files in reach of other users: a file or a folder above it that
// another user owns or that others can write to, along the path as given and
// along the path its links lead to. The binding refuses each with a sentence
// that names the file and the place at fault, and does not look further; the
// same layouts with safe modes load. Another owner is made with chown, which
// needs root (the test command runs as root); without it those rows are left
// out.

#include "TrustedPath.h"
#include "StubRecord.h"
#include "TestDirectories.h"
#include "TqVelmoraBinding.h"
#include "UnavailableMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {
namespace {

using std::filesystem::path;
using testing::RecordBuffer;
using testing::TemporaryDirectory;
using testing::UnavailableMessage;

const path CompleteStub = STUB_COMPLETE_FILE;
const std::string LibraryFile = LIBRARY_FILE_NAME;
constexpr uid_t OtherUser = 4321;

void ChangeMode(const path& file, mode_t mode) { ASSERT_EQ(chmod(file.c_str(), mode), 0) << file; }
void ChangeOwner(const path& file, uid_t owner) { ASSERT_EQ(lchown(file.c_str(), owner, 0), 0) << file; }

// The stand-in library as `file`, in its own new folder (mode 0755).
void PlaceAt(const path& file) {
    std::filesystem::create_directories(file.parent_path());
    ChangeMode(file.parent_path(), 0755);
    std::filesystem::copy_file(CompleteStub, file);
}

struct Layout {
    const char* what;
    bool needsRoot;
    // Builds the layout under `root` (mode 0700) and returns the folder that
    // the binding is given.
    std::function<path(const path& root)> make;
    // What the message says after "The library file <folder>/<name> ", or
    // "" when the library must load.
    std::function<std::string(const path& root)> problem;
};

std::string OthersWriteTo(const path& folder, const char* mode) {
    return "is refused, because other users can write to the folder " + folder.string() + " (its mode is " + mode + ")";
}

const Layout Layouts[] = {
    {"a safe folder", false,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         return root / "lib";
     },
     [](const path&) { return std::string(); }},
    // As the build folder and the installed one hold it: a link to the real file.
    {"a link to a file beside it", false,
     [](const path& root) {
         PlaceAt(root / "lib" / "libtqVelmora.so.1.0.0");
         std::filesystem::create_symlink("libtqVelmora.so.1.0.0", root / "lib" / LibraryFile);
         return root / "lib";
     },
     [](const path&) { return std::string(); }},
    {"a file others can write to", false,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         ChangeMode(root / "lib" / LibraryFile, 0666);
         return root / "lib";
     },
     [](const path&) { return std::string("is refused, because other users can write to it (its mode is 0666)"); }},
    {"a file its group can write to", false,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         ChangeMode(root / "lib" / LibraryFile, 0620);
         return root / "lib";
     },
     [](const path&) { return std::string("is refused, because other users can write to it (its mode is 0620)"); }},
    {"a file of another user", true,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         ChangeOwner(root / "lib" / LibraryFile, OtherUser);
         return root / "lib";
     },
     [](const path&) { return std::string("is refused, because it belongs to another user (uid 4321)"); }},
    {"a folder others can write to", false,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         ChangeMode(root / "lib", 0777);
         return root / "lib";
     },
     [](const path& root) { return OthersWriteTo(root / "lib", "0777"); }},
    {"a sticky folder others can write to, as /tmp is", false,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         ChangeMode(root / "lib", 01777);
         return root / "lib";
     },
     [](const path& root) { return OthersWriteTo(root / "lib", "1777"); }},
    // Below a sticky folder (as under /tmp) a folder of our own is safe: only
    // we can remove or rename it.
    {"a safe folder inside a sticky one others can write to", false,
     [](const path& root) {
         PlaceAt(root / "shared" / "lib" / LibraryFile);
         ChangeMode(root / "shared", 01777);
         return root / "shared" / "lib";
     },
     [](const path&) { return std::string(); }},
    {"a folder of another user inside a sticky one", true,
     [](const path& root) {
         PlaceAt(root / "shared" / "lib" / LibraryFile);
         ChangeMode(root / "shared", 01777);
         ChangeOwner(root / "shared" / "lib", OtherUser);
         return root / "shared" / "lib";
     },
     [](const path& root) {
         return "is refused, because the folder " + (root / "shared" / "lib").string() +
                " belongs to another user (uid 4321)";
     }},
    {"another user's link to a safe folder, inside a sticky one", true,
     [](const path& root) {
         PlaceAt(root / "safe" / LibraryFile);
         std::filesystem::create_directory(root / "shared");
         ChangeMode(root / "shared", 01777);
         std::filesystem::create_directory_symlink(root / "safe", root / "shared" / "lib");
         ChangeOwner(root / "shared" / "lib", OtherUser);
         return root / "shared" / "lib";
     },
     [](const path& root) {
         return "is refused, because the entry " + (root / "shared" / "lib").string() +
                " belongs to another user (uid 4321)";
     }},
    {"a folder its group can write to", false,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         ChangeMode(root / "lib", 0775);
         return root / "lib";
     },
     [](const path& root) { return OthersWriteTo(root / "lib", "0775"); }},
    {"a folder of another user", true,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         ChangeOwner(root / "lib", OtherUser);
         return root / "lib";
     },
     [](const path& root) {
         return "is refused, because the folder " + (root / "lib").string() + " belongs to another user (uid 4321)";
     }},
    {"a safe folder inside one others can write to", false,
     [](const path& root) {
         PlaceAt(root / "open" / "lib" / LibraryFile);
         ChangeMode(root / "open", 0777);
         return root / "open" / "lib";
     },
     [](const path& root) { return OthersWriteTo(root / "open", "0777"); }},
    {"a link to a file in a folder others can write to", false,
     [](const path& root) {
         PlaceAt(root / "open" / LibraryFile);
         ChangeMode(root / "open", 0777);
         std::filesystem::create_directory(root / "lib");
         std::filesystem::create_symlink(root / "open" / LibraryFile, root / "lib" / LibraryFile);
         return root / "lib";
     },
     [](const path& root) { return OthersWriteTo(root / "open", "0777"); }},
    {"a link, in a folder others can write to, to a safe file", false,
     [](const path& root) {
         PlaceAt(root / "lib" / LibraryFile);
         std::filesystem::create_directory(root / "open");
         ChangeMode(root / "open", 0777);
         std::filesystem::create_symlink(root / "lib" / LibraryFile, root / "open" / LibraryFile);
         return root / "open";
     },
     [](const path& root) { return OthersWriteTo(root / "open", "0777"); }},
    {"a link to a folder others can write to", false,
     [](const path& root) {
         PlaceAt(root / "open" / LibraryFile);
         ChangeMode(root / "open", 0777);
         std::filesystem::create_directory_symlink(root / "open", root / "lib");
         return root / "lib";
     },
     [](const path& root) { return OthersWriteTo(root / "lib", "0777"); }},
};

TEST(TrustedPath, EachLayoutLoadsOrIsRefusedNamingWhatIsAtFault) {
    for (const Layout& layout : Layouts) {
        SCOPED_TRACE(layout.what);
        if (layout.needsRoot && geteuid() != 0) continue; // chown needs root
        TemporaryDirectory root;
        const path folder = layout.make(root.path());
        const std::string problem = layout.problem(root.path());
        // A good library in a second, safe folder: never taken after a refusal.
        TemporaryDirectory installed;
        installed.Place(STUB_WITHOUT_HEXMODE_FILE);
        TqVelmoraBinding binding({folder, installed.path()});
        RecordBuffer out;
        if (problem.empty()) {
            EXPECT_EQ(binding.CNV_BytesFromHexStr(out.bytes(), 0, ""), stub::ResultOf("CNV_BytesFromHexStr"));
            EXPECT_THAT(out.record(), ::testing::StartsWith("complete CNV_BytesFromHexStr"));
        } else {
            EXPECT_EQ(UnavailableMessage([&] { binding.CNV_BytesFromHexStr(out.bytes(), 0, ""); }),
                      "The library file " + (folder / LibraryFile).string() + " " + problem + ".");
            EXPECT_EQ(out.record(), "");
        }
    }
}

// A private folder under /tmp is safe: /tmp's sticky bit keeps other users
// from removing or renaming it.
TEST(TrustedPath, APrivateFolderUnderTmpLoads) {
    struct stat tmp {};
    ASSERT_EQ(stat("/tmp", &tmp), 0);
    if ((tmp.st_mode & S_ISVTX) == 0) GTEST_SKIP() << "/tmp is not sticky here";
    TemporaryDirectory folder("/tmp");
    folder.Place(CompleteStub);
    TqVelmoraBinding binding({folder.path()});
    RecordBuffer out;
    EXPECT_EQ(binding.CNV_BytesFromHexStr(out.bytes(), 0, ""), stub::ResultOf("CNV_BytesFromHexStr"));
    EXPECT_THAT(out.record(), ::testing::StartsWith("complete CNV_BytesFromHexStr"));
}

// The checks go by name and the load by descriptor: a name that has come to
// mean another file than the one opened is refused.
TEST(TrustedPath, ANameThatNoLongerMeansTheOpenedFileIsRefused) {
    TemporaryDirectory folder;
    PlaceAt(folder.path() / "lib" / "first");
    PlaceAt(folder.path() / "lib" / "second");
    const int descriptor = open((folder.path() / "lib" / "first").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(UntrustedPathProblem(folder.path() / "lib" / "first", descriptor), "");
    EXPECT_EQ(UntrustedPathProblem(folder.path() / "lib" / "second", descriptor),
              "is refused, because it was replaced while it was being checked");
    close(descriptor);
}

} // namespace
} // namespace kestrune
