#pragma once
// The real tqVelmora, linked into a test executable and called directly
// (the program itself loads it at run time through its binding).

#include "Library.h"

namespace kestrune::testing {

class LinkedTqVelmora : public Library {
public:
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
};

} // namespace kestrune::testing
