#include "TqVelmoraBinding.h"

#include "LibraryUnavailable.h"
#include "ProgramDirectory.h"

#include <utility>

namespace kestrune {

TqVelmoraBinding::TqVelmoraBinding() : TqVelmoraBinding(ProgramDirectory(), true) {}

TqVelmoraBinding::TqVelmoraBinding(std::filesystem::path programDirectory, bool searchStandardPath)
    : programDirectory_(std::move(programDirectory)), searchStandardPath_(searchStandardPath) {}

TqVelmoraBinding::~TqVelmoraBinding() = default;

const SharedObject& TqVelmoraBinding::Loaded() {
    if (library_.IsOpen()) return library_;

    // Every place tried, with the loader's reason, goes into the one message.
    std::string attempts;
    // The reason mostly starts with the file tried ("<file>: ..." from the
    // loader, "<file> is cut short" from the file check); it is not named
    // twice then.
    const auto tried = [&attempts](const std::string& where, const std::string& reason) {
        const bool named = reason.starts_with(where + ": ") || reason.starts_with(where + " ");
        attempts += (attempts.empty() ? "" : "; ") + (named ? reason : where + ": " + reason);
    };
    if (programDirectory_.is_absolute()) {
        const std::filesystem::path file = programDirectory_ / FileName;
        std::string reason;
        library_ = SharedObject::OpenFile(file, reason);
        if (library_.IsOpen()) {
            loadedFrom_ = file.string();
            return library_;
        }
        tried(file.string(), reason);
    }
    if (searchStandardPath_) {
        std::string reason;
        library_ = SharedObject::OpenFromStandardSearch(FileName, reason);
        if (library_.IsOpen()) {
            loadedFrom_ = FileName;
            return library_;
        }
        tried("standard search", reason);
    }
    if (attempts.empty()) tried(FileName, "no place to look for it");
    throw LibraryUnavailable("The library " + std::string(FileName) + " cannot be loaded (" + attempts + ")");
}

template <typename Function>
Function TqVelmoraBinding::Bound(Function& slot, const char* name) {
    if (slot) return slot;
    const SharedObject& library = Loaded();
    std::string reason;
    const SharedObject::Symbol symbol = library.Find(name, reason);
    if (!symbol)
        throw LibraryUnavailable("The library " + loadedFrom_ + " has no operation " + name + " (" + reason + ")");
    slot = reinterpret_cast<Function>(symbol);
    return slot;
}

std::int32_t TqVelmoraBinding::CNV_HexStrFromBytes(char* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                                   std::int32_t inputLength) {
    return Bound(operations_.CNV_HexStrFromBytes, "CNV_HexStrFromBytes")(output, outputCapacity, input, inputLength);
}

std::int32_t TqVelmoraBinding::CNV_BytesFromHexStr(std::uint8_t* output, std::int32_t outputCapacity,
                                                   const char* inputHex) {
    return Bound(operations_.CNV_BytesFromHexStr, "CNV_BytesFromHexStr")(output, outputCapacity, inputHex);
}

std::int32_t TqVelmoraBinding::PAD_BytesBlock(std::uint8_t* output, std::int32_t outputCapacity,
                                              const std::uint8_t* input, std::int32_t inputLength,
                                              std::int32_t blockLength, std::int32_t options) {
    return Bound(operations_.PAD_BytesBlock, "PAD_BytesBlock")(output, outputCapacity, input, inputLength, blockLength,
                                                               options);
}

std::int32_t TqVelmoraBinding::PAD_UnpadBytes(std::uint8_t* output, std::int32_t outputCapacity,
                                              const std::uint8_t* input, std::int32_t inputLength,
                                              std::int32_t blockLength, std::int32_t options) {
    return Bound(operations_.PAD_UnpadBytes, "PAD_UnpadBytes")(output, outputCapacity, input, inputLength, blockLength,
                                                               options);
}

std::int32_t TqVelmoraBinding::PAD_HexBlock(char* output, std::int32_t outputCapacity, const char* inputHex,
                                            std::int32_t blockLength, std::int32_t options) {
    return Bound(operations_.PAD_HexBlock, "PAD_HexBlock")(output, outputCapacity, inputHex, blockLength, options);
}

std::int32_t TqVelmoraBinding::PAD_UnpadHex(char* output, std::int32_t outputCapacity, const char* inputHex,
                                            std::int32_t blockLength, std::int32_t options) {
    return Bound(operations_.PAD_UnpadHex, "PAD_UnpadHex")(output, outputCapacity, inputHex, blockLength, options);
}

std::int32_t TqVelmoraBinding::TDEA_BytesMode(std::uint8_t* output, const std::uint8_t* input, std::int32_t length,
                                              const std::uint8_t* key, std::int32_t direction, const char* mode,
                                              const std::uint8_t* iv) {
    return Bound(operations_.TDEA_BytesMode, "TDEA_BytesMode")(output, input, length, key, direction, mode, iv);
}

std::int32_t TqVelmoraBinding::TDEA_HexMode(char* output, const char* inputHex, const char* keyHex,
                                            std::int32_t direction, const char* mode, const char* ivHex) {
    return Bound(operations_.TDEA_HexMode, "TDEA_HexMode")(output, inputHex, keyHex, direction, mode, ivHex);
}

} // namespace kestrune
