// The resources of kestrune.exe beyond its version record, read back under
// Windows (Wine) from the built file: the icon group of three pictures as the
// program's main icon, and the application manifest.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

#pragma pack(push, 2)
struct GroupIconDirectory {
    WORD reserved, type, count;
};
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInResource;
    WORD id;
};
#pragma pack(pop)

class ExecutableResources : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(KESTRUNE_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot open kestrune.exe, error " << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // The bytes of a resource, empty if there is none.
    std::string Resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        return data ? std::string(static_cast<const char*>(data), SizeofResource(module_, found)) : std::string();
    }

    HMODULE module_ = nullptr;
};

BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
    *reinterpret_cast<ULONG_PTR*>(first) = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0;
    return FALSE; // the first is enough
}

TEST_F(ExecutableResources, TheMainIconHasThreePicturesOfTheRightSizesAndColours) {
    // The main icon is the icon group that comes first: the one of id 1.
    ULONG_PTR first = 0;
    EnumResourceNamesW(module_, RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ(1u, first);

    const std::string group = Resource(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_GE(group.size(), sizeof(GroupIconDirectory));
    const auto* directory = reinterpret_cast<const GroupIconDirectory*>(group.data());
    EXPECT_EQ(1, directory->type);
    ASSERT_EQ(3, directory->count);
    ASSERT_EQ(group.size(), sizeof(GroupIconDirectory) + 3 * sizeof(GroupIconEntry));
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(group.data() + sizeof(GroupIconDirectory));

    // (width, height, bits per pixel): 2 colours are 1 bit, 16 colours 4.
    std::vector<std::tuple<int, int, int>> pictures;
    for (int i = 0; i < directory->count; ++i) {
        const GroupIconEntry& entry = entries[i];
        const std::string picture = Resource(MAKEINTRESOURCEW(entry.id), RT_ICON);
        ASSERT_GE(picture.size(), sizeof(BITMAPINFOHEADER)) << "picture " << entry.id;
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.data());
        // The picture itself agrees with its entry (its height counts the mask too).
        EXPECT_EQ(entry.width, header->biWidth);
        EXPECT_EQ(2 * entry.height, header->biHeight);
        EXPECT_EQ(entry.bitCount, header->biBitCount);
        EXPECT_EQ(entry.colourCount, 1 << header->biBitCount);
        pictures.emplace_back(header->biWidth, header->biHeight / 2, header->biBitCount);
    }
    std::sort(pictures.begin(), pictures.end());
    const std::vector<std::tuple<int, int, int>> expected = {{16, 16, 4}, {32, 32, 1}, {32, 32, 4}};
    EXPECT_EQ(expected, pictures);
}

TEST_F(ExecutableResources, TheManifestAsksForCommonControls6AndPerMonitorDpiAwareness) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_FALSE(manifest.empty()) << "no manifest of id 1";
    EXPECT_NE(std::string::npos, manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    EXPECT_NE(std::string::npos, manifest.find(">PerMonitorV2"));
    EXPECT_NE(std::string::npos, manifest.find("level=\"asInvoker\""));
}

} // namespace
