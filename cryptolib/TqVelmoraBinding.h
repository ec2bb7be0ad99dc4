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

#include "tqVelmora.h"

namespace kestrune {

class TqVelmoraBinding : public Library {
public:
    // The platform's file name of the library: libtqVelmora.so, tqVelmora.dll.
#if defined(_WIN32)
    static constexpr const char* FileName = "tqVelmora.dll";
#else
    static constexpr const char* FileName = "libtqVelmora.so";
#endif

    // The program's binding: the library is looked for in the executable's own
    // folder, then through the loader's standard search path.
    TqVelmoraBinding();

    // A binding that looks in `programDirectory` (skipped if empty or relative:
    // a relative folder would depend on the current directory) and then, if
    // `searchStandardPath`, through the loader's standard search path. The
    // current directory is never searched.
    TqVelmoraBinding(std::filesystem::path programDirectory, bool searchStandardPath);

    ~TqVelmoraBinding() override;
    TqVelmoraBinding(const TqVelmoraBinding&) = delete;
    TqVelmoraBinding& operator=(const TqVelmoraBinding&) = delete;

    std::int32_t CNV_HexStrFromBytes(char* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                     std::int32_t inputLength) override;
    std::int32_t CNV_BytesFromHexStr(std::uint8_t* output, std::int32_t outputCapacity, const char* inputHex) override;
    std::int32_t PAD_BytesBlock(std::uint8_t* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                std::int32_t inputLength, std::int32_t blockLength, std::int32_t options) override;
    std::int32_t PAD_UnpadBytes(std::uint8_t* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                std::int32_t inputLength, std::int32_t blockLength, std::int32_t options) override;
    std::int32_t PAD_HexBlock(char* output, std::int32_t outputCapacity, const char* inputHex, std::int32_t blockLength,
                              std::int32_t options) override;
    std::int32_t PAD_UnpadHex(char* output, std::int32_t outputCapacity, const char* inputHex, std::int32_t blockLength,
                              std::int32_t options) override;
    std::int32_t TDEA_BytesMode(std::uint8_t* output, const std::uint8_t* input, std::int32_t length,
                                const std::uint8_t* key, std::int32_t direction, const char* mode,
                                const std::uint8_t* iv) override;
    std::int32_t TDEA_HexMode(char* output, const char* inputHex, const char* keyHex, std::int32_t direction,
                              const char* mode, const char* ivHex) override;

private:
    // The loaded library, loading it first if need be.
    const SharedObject& Loaded();
    // The operation `name`, bound into `slot` first if need be.
    template <typename Function>
    Function Bound(Function& slot, const char* name);

    std::filesystem::path programDirectory_;
    bool searchStandardPath_;
    std::string loadedFrom_; // where the library came from, for messages
    SharedObject library_;

    // Each null until bound at its first call; they point into library_.
    struct Operations {
        decltype(&::CNV_HexStrFromBytes) CNV_HexStrFromBytes = nullptr;
        decltype(&::CNV_BytesFromHexStr) CNV_BytesFromHexStr = nullptr;
        decltype(&::PAD_BytesBlock) PAD_BytesBlock = nullptr;
        decltype(&::PAD_UnpadBytes) PAD_UnpadBytes = nullptr;
        decltype(&::PAD_HexBlock) PAD_HexBlock = nullptr;
        decltype(&::PAD_UnpadHex) PAD_UnpadHex = nullptr;
        decltype(&::TDEA_BytesMode) TDEA_BytesMode = nullptr;
        decltype(&::TDEA_HexMode) TDEA_HexMode = nullptr;
    } operations_;
};

} // namespace kestrune
