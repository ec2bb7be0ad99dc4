#include "HexCalls.h"

#include "Outcome.h"
#include "ReferenceHex.h"
#include "tqVelmora.h"

namespace kestrune::harness {

HexStrFromBytesCall DrawHexStrFromBytes(Choices& choices) {
    HexStrFromBytesCall call;
    call.input = choices.Bytes(200, "input");
    const auto size = static_cast<std::int32_t>(call.input.size());
    bool huge = false;
    switch (choices.Pick(8, "input length")) {
    case 5: call.inputLength = -1 - static_cast<std::int32_t>(choices.Pick(0x7FFFFFFF, "negative length")); break;
    case 6:
        call.inputLength = 0x40000000 + static_cast<std::int32_t>(choices.Pick(0x3FFFFFFF, "huge length"));
        huge = true;
        break;
    case 7:
        call.inputLength = 0x3FFFFFFF - static_cast<std::int32_t>(choices.Pick(4, "largest length"));
        huge = true;
        break;
    default: call.inputLength = size;
    }
    call.nullInput = choices.Rarely(16, "null input");
    call.output = DrawOutput(choices, call.inputLength >= 0 ? 2LL * call.inputLength : 16);
    // A length beyond the input can only be sized: the sizing call must not
    // read the input.
    if (huge) call.output.capacity = 0;
    return call;
}

std::string Check(Library& lib, const HexStrFromBytesCall& call) {
    const std::int32_t capacity = call.output.capacity;
    Outcome outcome;
    if (call.nullInput) outcome.Fail(TQV_E_NULL_POINTER);
    if (call.output.null && capacity != 0) outcome.Fail(TQV_E_NULL_POINTER);
    if (capacity < 0) outcome.Fail(TQV_E_BAD_LENGTH);
    const bool lengthOk = call.inputLength >= 0 && call.inputLength <= 0x3FFFFFFF;
    if (!lengthOk) outcome.Fail(TQV_E_BAD_LENGTH);
    if (lengthOk && capacity > 0 && capacity < 2 * call.inputLength) outcome.Fail(TQV_E_BUFFER_TOO_SHORT);
    if (lengthOk) outcome.result = 2 * call.inputLength;

    HeapBlock input(call.input);
    const Image before = OutputImage(call.output, true);
    HeapBlock output(before);
    const std::int32_t result = lib.CNV_HexStrFromBytes(call.output.null ? nullptr : output.chars(), capacity,
                                                        call.nullInput ? nullptr : input.bytes(), call.inputLength);

    std::string failure = CheckResult(result, outcome);
    if (failure.empty()) {
        const bool fills = outcome.Succeeds() && capacity > 0;
        failure = CheckImage("output", output, fills ? Overwritten(before, reference::UpperHex(call.input)) : before);
    }
    if (failure.empty()) failure = CheckImage("input", input, call.input);
    if (failure.empty()) return "";
    return "CNV_HexStrFromBytes(output " + DescribeOutput(call.output) + ", capacity " + std::to_string(capacity) +
           ", input " + (call.nullInput ? "null" : HexOf(call.input)) + ", inputLength " +
           std::to_string(call.inputLength) + "): " + failure;
}

BytesFromHexStrCall DrawBytesFromHexStr(Choices& choices) {
    BytesFromHexStrCall call;
    const ByteString bytes = choices.Bytes(200, "bytes");
    call.hex = DrawHexOf(choices, bytes, "hex");
    call.nullHex = choices.Rarely(16, "null hex");
    call.output = DrawOutput(choices, static_cast<std::int64_t>(call.hex.size() / 2));
    return call;
}

std::string Check(Library& lib, const BytesFromHexStrCall& call) {
    const std::int32_t capacity = call.output.capacity;
    const auto decoded = reference::DecodeHex(call.hex);
    Outcome outcome;
    if (call.nullHex) outcome.Fail(TQV_E_NULL_POINTER);
    if (call.output.null && capacity != 0) outcome.Fail(TQV_E_NULL_POINTER);
    if (capacity < 0) outcome.Fail(TQV_E_BAD_LENGTH);
    if (!call.nullHex && !decoded) outcome.Fail(TQV_E_BAD_HEX);
    if (decoded) outcome.result = static_cast<std::int32_t>(decoded->size());
    // A filling call decodes as it checks, so a text, good or bad, with more
    // digit pairs than the capacity may be refused as too long for it.
    if (!call.nullHex && capacity > 0 && static_cast<std::int64_t>(call.hex.size() / 2) > capacity)
        outcome.Fail(TQV_E_BUFFER_TOO_SHORT);

    const Image hexImage = TextImage(call.hex);
    HeapBlock hex(hexImage);
    const Image before = OutputImage(call.output, false);
    HeapBlock output(before);
    const std::int32_t result = lib.CNV_BytesFromHexStr(call.output.null ? nullptr : output.bytes(), capacity,
                                                        call.nullHex ? nullptr : hex.chars());

    std::string failure = CheckResult(result, outcome);
    if (failure.empty()) {
        const bool fills = outcome.Succeeds() && capacity > 0;
        Image expected = fills ? Overwritten(before, *decoded) : before;
        // A refused filling call decodes as it checks and zeroes what it
        // wrote: within the capacity a byte is zero or as it was.
        if (result < 0 && capacity > 0 && !call.output.null) {
            const Image actual = output.image();
            for (std::size_t i = 0; i < static_cast<std::size_t>(capacity); ++i)
                if (actual[i] == 0) expected[i] = 0;
        }
        failure = CheckImage("output", output, expected);
    }
    if (failure.empty()) failure = CheckImage("input hex", hex, hexImage);
    if (failure.empty()) return "";
    return "CNV_BytesFromHexStr(output " + DescribeOutput(call.output) + ", capacity " + std::to_string(capacity) +
           ", inputHex " + (call.nullHex ? "null" : Quote(call.hex)) + "): " + failure;
}

} // namespace kestrune::harness
