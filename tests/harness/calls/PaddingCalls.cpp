#include "PaddingCalls.h"

#include "Outcome.h"
#include "ReferenceHex.h"
#include "ReferencePadding.h"
#include "tqVelmora.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kestrune::harness {

namespace {

bool BlockLengthOk(std::int32_t blockLength) { return blockLength >= 1 && blockLength <= 255; }

// The rules shared by the four operations: block length, options, and the
// capacity with its output pointer. The unpadding operations offer no sizing
// call (their descriptions in tqVelmora.h name none, and their output is
// never larger than their input): capacity 0 is a capacity like any other,
// and their output must never be null.
void CheckCommonRules(Outcome& outcome, bool unpad, const OutputLayout& output, std::int32_t blockLength,
                      std::int32_t options) {
    if (output.null && (unpad || output.capacity != 0)) outcome.Fail(TQV_E_NULL_POINTER);
    if (output.capacity < 0) outcome.Fail(TQV_E_BAD_LENGTH);
    if (!BlockLengthOk(blockLength)) outcome.Fail(TQV_E_BAD_BLOCK_LENGTH);
    if (options != 0) outcome.Fail(TQV_E_BAD_OPTION);
}

// Unpadding `data` (whose length is valid): the unpadded data, or the codes
// for why not. An empty input is no whole positive number of blocks; the
// contract leaves open which of the three codes it gets.
std::optional<ByteString> UnpadRules(Outcome& outcome, const ByteString& data, std::int32_t blockLength) {
    if (!BlockLengthOk(blockLength)) return std::nullopt;
    if (data.empty()) {
        outcome.Fail(TQV_E_BAD_LENGTH);
        outcome.Fail(TQV_E_PARTIAL_BLOCK);
        outcome.Fail(TQV_E_BAD_PADDING);
        return std::nullopt;
    }
    if (data.size() % static_cast<std::size_t>(blockLength) != 0) {
        outcome.Fail(TQV_E_PARTIAL_BLOCK);
        return std::nullopt;
    }
    auto unpadded = reference::Unpad(data, blockLength);
    if (!unpadded) outcome.Fail(TQV_E_BAD_PADDING);
    return unpadded;
}

void CheckCapacity(Outcome& outcome, bool unpad, std::int32_t capacity, std::int64_t needed) {
    if ((unpad || capacity > 0) && capacity >= 0 && capacity < needed) outcome.Fail(TQV_E_BUFFER_TOO_SHORT);
}

std::string Describe(const BytesPaddingCall& call) {
    return std::string(call.unpad ? "PAD_UnpadBytes" : "PAD_BytesBlock") + "(output " +
           (call.inPlace ? "the input" : DescribeOutput(call.output)) + ", capacity " +
           std::to_string(call.output.capacity) + ", input " + (call.nullInput ? "null" : HexOf(call.input)) +
           ", inputLength " + std::to_string(call.inputLength) + ", blockLength " + std::to_string(call.blockLength) +
           ", options " + std::to_string(call.options) + ")";
}

std::string Describe(const HexPaddingCall& call) {
    return std::string(call.unpad ? "PAD_UnpadHex" : "PAD_HexBlock") + "(output " +
           (call.inPlace ? "the input" : DescribeOutput(call.output)) + ", capacity " +
           std::to_string(call.output.capacity) + ", inputHex " + (call.nullHex ? "null" : Quote(call.hex)) +
           ", blockLength " + std::to_string(call.blockLength) + ", options " + std::to_string(call.options) + ")";
}

// The input length of a bytes call: mostly the data's, sometimes negative,
// sometimes too large to pad (sizing only, the input is not read).
bool DrawInputLength(Choices& choices, BytesPaddingCall& call, bool mayBeHuge) {
    const auto size = static_cast<std::int32_t>(call.input.size());
    switch (choices.Pick(10, "input length")) {
    case 7:
        call.inputLength = -1 - static_cast<std::int32_t>(choices.Pick(0x7FFFFFFF, "negative length"));
        return false;
    case 8:
        if (!mayBeHuge) break;
        call.inputLength =
            std::numeric_limits<std::int32_t>::max() - static_cast<std::int32_t>(choices.Pick(512, "huge length"));
        return true;
    case 9:
        if (!mayBeHuge) break;
        call.inputLength = 0x40000000 + static_cast<std::int32_t>(choices.Pick(0x3FFFFFFF, "large length"));
        return true;
    default: break;
    }
    call.inputLength = size;
    return false;
}

} // namespace

BytesPaddingCall DrawPadBytesBlock(Choices& choices) {
    BytesPaddingCall call;
    call.blockLength = DrawBlockLength(choices);
    call.options = DrawOptions(choices);
    call.input = choices.Bytes(300, "data");
    const bool huge = DrawInputLength(choices, call, true);
    call.nullInput = choices.Rarely(16, "null input");
    const std::int64_t block = BlockLengthOk(call.blockLength) ? call.blockLength : 8;
    const std::int64_t length = std::max(call.inputLength, 0);
    call.output = DrawOutput(choices, length + block - length % block);
    call.inPlace = !huge && !call.nullInput && choices.Rarely(4, "in place");
    if (call.inPlace) call.output.null = false;
    if (huge) call.output.capacity = 0;
    return call;
}

BytesPaddingCall DrawUnpadBytes(Choices& choices) {
    BytesPaddingCall call;
    call.unpad = true;
    call.blockLength = DrawBlockLength(choices);
    call.options = DrawOptions(choices);
    call.input = DrawPadded(choices, call.blockLength);
    DrawInputLength(choices, call, false);
    call.nullInput = choices.Rarely(16, "null input");
    std::int64_t needed = static_cast<std::int64_t>(call.input.size());
    if (BlockLengthOk(call.blockLength))
        if (auto unpadded = reference::Unpad(call.input, call.blockLength))
            needed = static_cast<std::int64_t>(unpadded->size());
    call.output = DrawOutput(choices, needed);
    // The callers unpad in place, with the padded length as capacity.
    call.inPlace = !call.nullInput && choices.Pick(2, "in place") == 0;
    if (call.inPlace) call.output.null = false;
    if (call.inPlace && choices.Pick(2, "in-place capacity") == 0) call.output.capacity = call.inputLength;
    return call;
}

std::string Check(Library& lib, const BytesPaddingCall& call) {
    const std::int32_t capacity = call.output.capacity;
    Outcome outcome;
    if (call.nullInput) outcome.Fail(TQV_E_NULL_POINTER);
    CheckCommonRules(outcome, call.unpad, call.output, call.blockLength, call.options);
    const bool lengthOk = call.inputLength >= 0;
    if (!lengthOk) outcome.Fail(TQV_E_BAD_LENGTH);
    ByteString expected;
    if (!call.unpad && lengthOk && BlockLengthOk(call.blockLength)) {
        const std::int64_t length = call.inputLength;
        const std::int64_t padded = length + call.blockLength - length % call.blockLength;
        if (padded > std::numeric_limits<std::int32_t>::max()) outcome.Fail(TQV_E_BAD_LENGTH);
        CheckCapacity(outcome, call.unpad, capacity, padded);
        outcome.result = static_cast<std::int32_t>(padded);
        if (capacity > 0 && outcome.Succeeds()) expected = reference::Pad(call.input, call.blockLength);
    }
    if (call.unpad && lengthOk) {
        if (auto unpadded = UnpadRules(outcome, call.input, call.blockLength)) {
            CheckCapacity(outcome, call.unpad, capacity, static_cast<std::int64_t>(unpadded->size()));
            outcome.result = static_cast<std::int32_t>(unpadded->size());
            expected = *unpadded;
        }
    }
    if (capacity <= 0 || !outcome.Succeeds()) expected.clear();

    // Separate buffers, or one buffer that holds the input and is as large as
    // the capacity asks.
    std::string failure;
    std::int32_t result = 0;
    const Image inputImage = call.input;
    if (call.inPlace) {
        Image before = inputImage;
        if (capacity > 0 && static_cast<std::size_t>(capacity) > before.size())
            before.resize(capacity, call.output.fill);
        before.insert(before.end(), call.output.spare, 0xA5);
        HeapBlock buffer(before);
        result = call.unpad ? lib.PAD_UnpadBytes(buffer.bytes(), capacity, buffer.bytes(), call.inputLength,
                                                 call.blockLength, call.options)
                            : lib.PAD_BytesBlock(buffer.bytes(), capacity, buffer.bytes(), call.inputLength,
                                                 call.blockLength, call.options);
        failure = CheckResult(result, outcome);
        if (failure.empty()) failure = CheckImage("buffer", buffer, Overwritten(before, expected));
    } else {
        HeapBlock input(inputImage);
        const Image before = OutputImage(call.output, false);
        HeapBlock output(before);
        std::uint8_t* out = call.output.null ? nullptr : output.bytes();
        const std::uint8_t* in = call.nullInput ? nullptr : input.bytes();
        result = call.unpad ? lib.PAD_UnpadBytes(out, capacity, in, call.inputLength, call.blockLength, call.options)
                            : lib.PAD_BytesBlock(out, capacity, in, call.inputLength, call.blockLength, call.options);
        failure = CheckResult(result, outcome);
        if (failure.empty()) failure = CheckImage("output", output, Overwritten(before, expected));
        if (failure.empty()) failure = CheckImage("input", input, inputImage);
    }
    return failure.empty() ? "" : Describe(call) + ": " + failure;
}

HexPaddingCall DrawPadHexBlock(Choices& choices) {
    HexPaddingCall call;
    call.blockLength = DrawBlockLength(choices);
    call.options = DrawOptions(choices);
    call.hex = DrawHexOf(choices, choices.Bytes(300, "data"), "hex");
    call.nullHex = choices.Rarely(16, "null hex");
    const std::int64_t block = BlockLengthOk(call.blockLength) ? call.blockLength : 8;
    const std::int64_t length = static_cast<std::int64_t>(call.hex.size() / 2);
    call.output = DrawOutput(choices, 2 * (length + block - length % block));
    return call;
}

HexPaddingCall DrawUnpadHex(Choices& choices) {
    HexPaddingCall call;
    call.unpad = true;
    call.blockLength = DrawBlockLength(choices);
    call.options = DrawOptions(choices);
    call.hex = DrawHexOf(choices, DrawPadded(choices, call.blockLength), "hex");
    call.nullHex = choices.Rarely(16, "null hex");
    std::int64_t needed = static_cast<std::int64_t>(call.hex.size());
    if (BlockLengthOk(call.blockLength))
        if (auto bytes = reference::DecodeHex(call.hex))
            if (auto unpadded = reference::Unpad(*bytes, call.blockLength))
                needed = 2 * static_cast<std::int64_t>(unpadded->size());
    call.output = DrawOutput(choices, needed);
    // The callers pass blanks as long as the input, with that capacity.
    if (choices.Pick(2, "input-length capacity") == 0)
        call.output.capacity = static_cast<std::int32_t>(call.hex.size());
    call.inPlace = !call.nullHex && choices.Rarely(4, "in place");
    if (call.inPlace) call.output.null = false;
    return call;
}

std::string Check(Library& lib, const HexPaddingCall& call) {
    const std::int32_t capacity = call.output.capacity;
    const auto decoded = reference::DecodeHex(call.hex);
    Outcome outcome;
    if (call.nullHex) outcome.Fail(TQV_E_NULL_POINTER);
    CheckCommonRules(outcome, call.unpad, call.output, call.blockLength, call.options);
    if (!call.nullHex && !decoded) outcome.Fail(TQV_E_BAD_HEX);
    std::string expected;
    if (decoded && !call.unpad && BlockLengthOk(call.blockLength)) {
        expected = reference::UpperHex(reference::Pad(*decoded, call.blockLength));
    }
    if (decoded && call.unpad) {
        if (auto unpadded = UnpadRules(outcome, *decoded, call.blockLength)) expected = reference::UpperHex(*unpadded);
    }
    CheckCapacity(outcome, call.unpad, capacity, static_cast<std::int64_t>(expected.size()));
    outcome.result = static_cast<std::int32_t>(expected.size());
    if (capacity <= 0 || !outcome.Succeeds()) expected.clear();

    std::string failure;
    if (call.inPlace) {
        // The input text, then blanks up to the capacity if it is larger.
        Image before = TextImage(call.hex);
        if (capacity > 0 && static_cast<std::size_t>(capacity) > before.size()) before.resize(capacity, ' ');
        before.insert(before.end(), call.output.spare, 0xA5);
        HeapBlock buffer(before);
        const std::int32_t result =
            lib.PAD_UnpadHex(buffer.chars(), capacity, buffer.chars(), call.blockLength, call.options);
        failure = CheckResult(result, outcome);
        if (failure.empty()) failure = CheckImage("buffer", buffer, Overwritten(before, expected));
    } else {
        const Image hexImage = TextImage(call.hex);
        HeapBlock hex(hexImage);
        const Image before = OutputImage(call.output, true);
        HeapBlock output(before);
        char* out = call.output.null ? nullptr : output.chars();
        const char* in = call.nullHex ? nullptr : hex.chars();
        const std::int32_t result = call.unpad ? lib.PAD_UnpadHex(out, capacity, in, call.blockLength, call.options)
                                               : lib.PAD_HexBlock(out, capacity, in, call.blockLength, call.options);
        failure = CheckResult(result, outcome);
        if (failure.empty()) failure = CheckImage("output", output, Overwritten(before, expected));
        if (failure.empty()) failure = CheckImage("input hex", hex, hexImage);
    }
    return failure.empty() ? "" : Describe(call) + ": " + failure;
}

} // namespace kestrune::harness
