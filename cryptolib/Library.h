#pragma once
// The program's view of tqVelmora: its eight operations with their raw C
// arguments and results (see tqVelmora.h for what each one does). The real
// binding loads the shared library; tests substitute scripted fakes.

#include <cstdint>

namespace kestrune {

class Library {
public:
    virtual ~Library() = default;

    virtual std::int32_t CNV_HexStrFromBytes(char* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                             std::int32_t inputLength) = 0;
    virtual std::int32_t CNV_BytesFromHexStr(std::uint8_t* output, std::int32_t outputCapacity,
                                             const char* inputHex) = 0;
    virtual std::int32_t PAD_BytesBlock(std::uint8_t* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                        std::int32_t inputLength, std::int32_t blockLength, std::int32_t options) = 0;
    virtual std::int32_t PAD_UnpadBytes(std::uint8_t* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                        std::int32_t inputLength, std::int32_t blockLength, std::int32_t options) = 0;
    virtual std::int32_t PAD_HexBlock(char* output, std::int32_t outputCapacity, const char* inputHex,
                                      std::int32_t blockLength, std::int32_t options) = 0;
    virtual std::int32_t PAD_UnpadHex(char* output, std::int32_t outputCapacity, const char* inputHex,
                                      std::int32_t blockLength, std::int32_t options) = 0;
    virtual std::int32_t TDEA_BytesMode(std::uint8_t* output, const std::uint8_t* input, std::int32_t length,
                                        const std::uint8_t* key, std::int32_t direction, const char* mode,
                                        const std::uint8_t* iv) = 0;
    virtual std::int32_t TDEA_HexMode(char* output, const char* inputHex, const char* keyHex, std::int32_t direction,
                                      const char* mode, const char* ivHex) = 0;
};

} // namespace kestrune
