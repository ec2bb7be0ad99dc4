#include "HexWrappers.h"

#include "AnsiCodePage.h"
#include "LengthArgument.h"
#include "SingleByteCopy.h"

namespace kestrune {

namespace {

// The hex of `bytes` through the sizing and filling calls of
// CNV_HexStrFromBytes. An empty array has no element 0 to pass, which raises
// std::out_of_range.
Text HexOfBytes(Library& lib, const Bytes& bytes) {
    const std::int32_t length = LengthArgument(bytes.size());
    const std::int32_t n = lib.CNV_HexStrFromBytes(nullptr, 0, &bytes.at(0), length);
    if (n <= 0) {
        return {};
    }
    Text buffer(static_cast<std::size_t>(n), u' ');
    const std::int32_t m = WithSingleByteCopies(
        [&](char* output) { return lib.CNV_HexStrFromBytes(output, n, &bytes.at(0), length); }, buffer);
    if (m <= 0) {
        return {};
    }
    buffer.resize(FilledCount("CNV_HexStrFromBytes", m, buffer.size(), "characters"));
    return buffer;
}

} // namespace

Text HexFromBytes(Library& lib, const Bytes& bytes) {
    try {
        return HexOfBytes(lib, bytes);
    } catch (...) {
        return {};
    }
}

Text HexFromText(Library& lib, const Text& text) {
    if (text.empty()) {
        return {};
    }
    const std::string form = SingleByteFromText(text);
    return HexOfBytes(lib, Bytes(form.begin(), form.end()));
}

Bytes BytesFromHex(Library& lib, Text& hex) {
    std::uint8_t scratch = 0;
    const std::int32_t n =
        WithSingleByteCopies([&](char* input) { return lib.CNV_BytesFromHexStr(&scratch, 0, input); }, hex);
    if (n <= 0) {
        return {};
    }
    Bytes bytes(static_cast<std::size_t>(n));
    const std::int32_t m =
        WithSingleByteCopies([&](char* input) { return lib.CNV_BytesFromHexStr(&bytes.at(0), n, input); }, hex);
    if (m <= 0) {
        return {};
    }
    bytes.resize(FilledCount("CNV_BytesFromHexStr", m, bytes.size(), "bytes"));
    return bytes;
}

Text TextFromHex(Library& lib, Text hex) {
    if (hex.empty()) {
        return {};
    }
    return TextFromSingleByte(BytesFromHex(lib, hex));
}

Text PadHexToBlocks(Library& lib, Text hex, const std::int32_t& blockLength) {
    const std::int32_t n = WithSingleByteCopies(
        [&](char* output, char* input) { return lib.PAD_HexBlock(output, 0, input, blockLength, 0); }, TextLiteral{u""},
        hex);
    if (n <= 0) {
        return {};
    }
    Text output(static_cast<std::size_t>(n), u' ');
    const std::int32_t filled = WithSingleByteCopies(
        [&](char* out, char* input) { return lib.PAD_HexBlock(out, n, input, blockLength, 0); }, output, hex);
    if (filled <= 0) {
        return {};
    }
    return output;
}

Text UnpadHexBlocks(Library& lib, Text& hex, const std::int32_t& blockLength) {
    Text output(hex.size(), u' ');
    const std::int32_t capacity = LengthArgument(output.size());
    const std::int32_t r = WithSingleByteCopies(
        [&](char* out, char* input) { return lib.PAD_UnpadHex(out, capacity, input, blockLength, 0); }, output, hex);
    if (r < 0) {
        return hex;
    }
    output.resize(KeptCount(r, output.size()));
    return output;
}

} // namespace kestrune
