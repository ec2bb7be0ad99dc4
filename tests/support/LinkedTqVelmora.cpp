#include "LinkedTqVelmora.h"

#include <tqVelmora.h>

namespace kestrune::testing {

std::int32_t LinkedTqVelmora::CNV_HexStrFromBytes(char* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                                  std::int32_t inputLength) {
    return ::CNV_HexStrFromBytes(output, outputCapacity, input, inputLength);
}

std::int32_t LinkedTqVelmora::CNV_BytesFromHexStr(std::uint8_t* output, std::int32_t outputCapacity,
                                                  const char* inputHex) {
    return ::CNV_BytesFromHexStr(output, outputCapacity, inputHex);
}

std::int32_t LinkedTqVelmora::PAD_BytesBlock(std::uint8_t* output, std::int32_t outputCapacity,
                                             const std::uint8_t* input, std::int32_t inputLength,
                                             std::int32_t blockLength, std::int32_t options) {
    return ::PAD_BytesBlock(output, outputCapacity, input, inputLength, blockLength, options);
}

std::int32_t LinkedTqVelmora::PAD_UnpadBytes(std::uint8_t* output, std::int32_t outputCapacity,
                                             const std::uint8_t* input, std::int32_t inputLength,
                                             std::int32_t blockLength, std::int32_t options) {
    return ::PAD_UnpadBytes(output, outputCapacity, input, inputLength, blockLength, options);
}

std::int32_t LinkedTqVelmora::PAD_HexBlock(char* output, std::int32_t outputCapacity, const char* inputHex,
                                           std::int32_t blockLength, std::int32_t options) {
    return ::PAD_HexBlock(output, outputCapacity, inputHex, blockLength, options);
}

std::int32_t LinkedTqVelmora::PAD_UnpadHex(char* output, std::int32_t outputCapacity, const char* inputHex,
                                           std::int32_t blockLength, std::int32_t options) {
    return ::PAD_UnpadHex(output, outputCapacity, inputHex, blockLength, options);
}

std::int32_t LinkedTqVelmora::TDEA_BytesMode(std::uint8_t* output, const std::uint8_t* input, std::int32_t length,
                                             const std::uint8_t* key, std::int32_t direction, const char* mode,
                                             const std::uint8_t* iv) {
    return ::TDEA_BytesMode(output, input, length, key, direction, mode, iv);
}

std::int32_t LinkedTqVelmora::TDEA_HexMode(char* output, const char* inputHex, const char* keyHex,
                                           std::int32_t direction, const char* mode, const char* ivHex) {
    return ::TDEA_HexMode(output, inputHex, keyHex, direction, mode, ivHex);
}

} // namespace kestrune::testing
