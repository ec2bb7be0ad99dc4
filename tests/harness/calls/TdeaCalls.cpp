#include "TdeaCalls.h"

#include "Outcome.h"
#include "ReferenceHex.h"
#include "ReferenceTdea.h"
#include "tqVelmora.h"

#include <optional>

namespace kestrune::harness {

namespace {

// Up to 137 blocks: long enough to cross whatever chunks or groups of blocks
// the library works in (its hex path takes 64 blocks at a time, its block
// loops interleave), with any remainder.
constexpr std::size_t kMaxData = 1096;

// The mode rules shared by both operations. With an unknown mode the
// contract does not say whether the IV is needed, so a missing or bad IV may
// be reported as well as the mode.
void CheckModeRules(Outcome& outcome, bool nullMode, const std::string& mode, bool ivMissing, bool ivBad) {
    if (nullMode) {
        outcome.Fail(TQV_E_NULL_POINTER);
        return;
    }
    const bool cbc = IsCbc(mode);
    const bool known = cbc || IsEcb(mode);
    if (!known) outcome.Fail(TQV_E_BAD_MODE);
    if (cbc || !known) {
        if (ivMissing)
            outcome.Fail(TQV_E_NULL_POINTER);
        else if (ivBad)
            outcome.Fail(TQV_E_BAD_IV);
    }
}

reference::TdeaMode ModeOf(const std::string& mode) {
    return IsCbc(mode) ? reference::TdeaMode::Cbc : reference::TdeaMode::Ecb;
}

// Hex of exactly `length` bytes, or a spoilt one: a digit short or over,
// empty, a bad digit.
std::string DrawFixedHex(Choices& choices, std::size_t length, const char* what) {
    const ByteString bytes = DrawFixed(choices, length, what);
    std::string hex = DrawHexOf(choices, bytes, what);
    switch (choices.Pick(10, "key length")) {
    case 7: hex.resize(hex.size() < 2 ? 0 : hex.size() - 2); break;
    case 8: hex += "00"; break;
    case 9: hex += reference::UpperHex(bytes); break;
    default: break;
    }
    return hex;
}

} // namespace

TdeaBytesCall DrawTdeaBytes(Choices& choices) {
    TdeaBytesCall call;
    call.mode = DrawMode(choices);
    call.direction = DrawDirection(choices);
    call.key = DrawFixed(choices, 24, "key");
    call.iv = DrawFixed(choices, 8, "iv");
    call.data = choices.Bytes(kMaxData, "data");
    switch (choices.Pick(8, "data length")) {
    case 5: break; // as drawn, maybe a partial block
    case 6: call.length = -8; break;
    case 7: call.length = -1 - static_cast<std::int32_t>(choices.Pick(0x7FFFFFFF, "negative length")); break;
    default: call.data.resize(call.data.size() / 8 * 8);
    }
    if (call.length >= 0) call.length = static_cast<std::int32_t>(call.data.size());
    call.nullInput = choices.Rarely(32, "null input");
    call.nullKey = choices.Rarely(32, "null key");
    call.nullMode = choices.Rarely(32, "null mode");
    // The IV may be null in ECB; rarely it is missing in CBC.
    call.nullIv = choices.Rarely(IsEcb(call.mode) ? 2 : 32, "null iv");
    call.inPlace = !call.nullInput && choices.Pick(2, "in place") == 0;
    call.nullOutput = !call.inPlace && choices.Rarely(32, "null output");
    static const std::size_t spares[] = {0, 1, 8};
    call.spare = spares[choices.Pick(3, "spare bytes")];
    return call;
}

std::string Check(Library& lib, const TdeaBytesCall& call) {
    Outcome outcome;
    if (call.nullInput || call.nullKey || call.nullOutput) outcome.Fail(TQV_E_NULL_POINTER);
    if (call.length < 0)
        outcome.Fail(TQV_E_BAD_LENGTH);
    else if (call.length % 8 != 0)
        outcome.Fail(TQV_E_PARTIAL_BLOCK);
    CheckModeRules(outcome, call.nullMode, call.mode, call.nullIv, false);
    ByteString expected;
    if (outcome.Succeeds())
        expected = reference::Tdea(call.data, call.key.data(), call.iv.data(), ModeOf(call.mode), call.direction != 0);

    const Image modeImage = TextImage(call.mode);
    HeapBlock key(call.key), iv(call.iv), mode(modeImage);
    const std::uint8_t* keyArg = call.nullKey ? nullptr : key.bytes();
    const std::uint8_t* ivArg = call.nullIv ? nullptr : iv.bytes();
    const char* modeArg = call.nullMode ? nullptr : mode.chars();
    Image before = call.data;
    std::string failure;
    if (call.inPlace) {
        before.insert(before.end(), call.spare, 0xA5);
        HeapBlock buffer(before);
        const std::int32_t result =
            lib.TDEA_BytesMode(buffer.bytes(), buffer.bytes(), call.length, keyArg, call.direction, modeArg, ivArg);
        failure = CheckResult(result, outcome);
        if (failure.empty()) failure = CheckImage("buffer", buffer, Overwritten(before, expected));
    } else {
        HeapBlock input(call.data);
        before.assign(call.data.size() + call.spare, 0xA5);
        HeapBlock output(before);
        const std::int32_t result =
            lib.TDEA_BytesMode(call.nullOutput ? nullptr : output.bytes(), call.nullInput ? nullptr : input.bytes(),
                               call.length, keyArg, call.direction, modeArg, ivArg);
        failure = CheckResult(result, outcome);
        if (failure.empty()) failure = CheckImage("output", output, Overwritten(before, expected));
        if (failure.empty()) failure = CheckImage("input", input, call.data);
    }
    if (failure.empty()) failure = CheckImage("key", key, call.key);
    if (failure.empty()) failure = CheckImage("iv", iv, call.iv);
    if (failure.empty()) return "";
    return "TDEA_BytesMode(output " +
           std::string(call.inPlace      ? "the input"
                       : call.nullOutput ? "null"
                                         : "separate") +
           ", input " + (call.nullInput ? "null" : HexOf(call.data)) + ", length " + std::to_string(call.length) +
           ", key " + (call.nullKey ? "null" : HexOf(call.key)) + ", direction " + std::to_string(call.direction) +
           ", mode " + (call.nullMode ? "null" : Quote(call.mode)) + ", iv " + (call.nullIv ? "null" : HexOf(call.iv)) +
           "): " + failure;
}

TdeaHexCall DrawTdeaHex(Choices& choices) {
    TdeaHexCall call;
    call.mode = DrawMode(choices);
    call.direction = DrawDirection(choices);
    call.keyHex = DrawFixedHex(choices, 24, "key");
    call.ivHex = DrawFixedHex(choices, 8, "iv");
    ByteString data = choices.Bytes(kMaxData, "data");
    if (choices.Pick(6, "partial block") != 5) data.resize(data.size() / 8 * 8);
    call.hex = DrawHexOf(choices, data, "hex");
    call.nullHex = choices.Rarely(32, "null hex");
    call.nullKey = choices.Rarely(32, "null key");
    call.nullMode = choices.Rarely(32, "null mode");
    call.nullIv = choices.Rarely(IsEcb(call.mode) ? 2 : 32, "null iv");
    call.inPlace = !call.nullHex && choices.Pick(2, "in place") == 0;
    call.nullOutput = !call.inPlace && choices.Rarely(32, "null output");
    // The callers pass blanks as long as the input; a longer text keeps its
    // tail, a shorter one is refused.
    call.outputLength = call.hex.size();
    switch (choices.Pick(6, "output length")) {
    case 3: call.outputLength += 1 + choices.Pick(8, "longer output"); break;
    case 4:
        if (call.outputLength > 0) call.outputLength -= 1;
        break;
    case 5: call.outputLength = 0; break;
    default: break;
    }
    return call;
}

std::string Check(Library& lib, const TdeaHexCall& call) {
    const auto data = reference::DecodeHex(call.hex);
    const auto key = reference::DecodeHex(call.keyHex);
    const auto iv = reference::DecodeHex(call.ivHex);
    const bool keyOk = key && key->size() == 24;
    const bool ivOk = iv && iv->size() == 8;
    Outcome outcome;
    if (call.nullHex || call.nullKey || call.nullOutput) outcome.Fail(TQV_E_NULL_POINTER);
    if (!call.nullHex && !data) outcome.Fail(TQV_E_BAD_HEX);
    if (!call.nullHex && data && data->size() % 8 != 0) outcome.Fail(TQV_E_PARTIAL_BLOCK);
    if (!call.nullKey && !keyOk) outcome.Fail(TQV_E_BAD_KEY);
    CheckModeRules(outcome, call.nullMode, call.mode, call.nullIv, !ivOk);
    const std::size_t outputLength = call.inPlace ? call.hex.size() : call.outputLength;
    if (!call.nullOutput && !call.nullHex && outputLength < call.hex.size()) outcome.Fail(TQV_E_BUFFER_TOO_SHORT);
    std::string expected;
    if (outcome.Succeeds())
        expected = reference::UpperHex(
            reference::Tdea(*data, key->data(), ivOk ? iv->data() : nullptr, ModeOf(call.mode), call.direction != 0));

    const Image hexImage = TextImage(call.hex), keyImage = TextImage(call.keyHex), ivImage = TextImage(call.ivHex),
                modeImage = TextImage(call.mode);
    HeapBlock keyHex(keyImage), ivHex(ivImage), mode(modeImage);
    const char* keyArg = call.nullKey ? nullptr : keyHex.chars();
    const char* ivArg = call.nullIv ? nullptr : ivHex.chars();
    const char* modeArg = call.nullMode ? nullptr : mode.chars();
    std::string failure;
    if (call.inPlace) {
        HeapBlock buffer(hexImage);
        const std::int32_t result =
            lib.TDEA_HexMode(buffer.chars(), buffer.chars(), keyArg, call.direction, modeArg, ivArg);
        failure = CheckResult(result, outcome);
        if (failure.empty()) failure = CheckImage("buffer", buffer, Overwritten(hexImage, expected));
    } else {
        HeapBlock hex(hexImage);
        const Image before = TextImage(std::string(call.outputLength, ' '));
        HeapBlock output(before);
        const std::int32_t result =
            lib.TDEA_HexMode(call.nullOutput ? nullptr : output.chars(), call.nullHex ? nullptr : hex.chars(), keyArg,
                             call.direction, modeArg, ivArg);
        failure = CheckResult(result, outcome);
        if (failure.empty()) failure = CheckImage("output", output, Overwritten(before, expected));
        if (failure.empty()) failure = CheckImage("input hex", hex, hexImage);
    }
    if (failure.empty()) failure = CheckImage("key hex", keyHex, keyImage);
    if (failure.empty()) failure = CheckImage("iv hex", ivHex, ivImage);
    if (failure.empty()) return "";
    return "TDEA_HexMode(output " +
           (call.inPlace      ? std::string("the input")
            : call.nullOutput ? std::string("null")
                              : std::to_string(call.outputLength) + " blanks") +
           ", inputHex " + (call.nullHex ? "null" : Quote(call.hex)) + ", keyHex " +
           (call.nullKey ? "null" : Quote(call.keyHex)) + ", direction " + std::to_string(call.direction) + ", mode " +
           (call.nullMode ? "null" : Quote(call.mode)) + ", ivHex " + (call.nullIv ? "null" : Quote(call.ivHex)) +
           "): " + failure;
}

} // namespace kestrune::harness
