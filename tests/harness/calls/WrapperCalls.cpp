/*
 * Draws one call of a hex or padding wrapper, runs it over the library and compares the result
 * with the plain reference code. DrawWrapperCall picks the operation and its arguments, Check
 * passes the call to CheckWrapper, and a failure is wrapped in a report of those arguments. Where
 * a wrapper could alter an argument, it is given a local copy, and the untouched call stays as the
 * yardstick. An empty string means success at each level, so partial results are simply joined.
 */
#include "WrapperCalls.h"

#include "Outcome.h"
#include "ReferenceHex.h"
#include "ReferencePadding.h"
#include "HexWrappers.h"

#include <optional>

namespace kestrune::harness {

namespace {

constexpr char16_t kEuro = u'\u20AC';    // 0x80 in Windows-1252
constexpr char16_t kOutside = u'\u4E00'; // not in Windows-1252: '?'

// The five bytes that Windows-1252 leaves undefined stand for the C1
// controls of the same value.
bool UndefinedInCodePage(char16_t c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// The single-byte form of the texts drawn here: ASCII, Latin-1 and those
// five C1 controls stand for themselves, the euro sign is 0x80, anything
// else (the other C1 controls, U+4E00) is '?'.
std::string SingleByte(const Text& text) {
    std::string bytes;
    for (char16_t c : text) {
        // U+0081 stays 0x81, but U+0085 and U+0080 fall through to '?': byte 0x80 belongs to the
        // euro sign, whose own code, 0x20AC, is above 0xFF and reaches the next branch.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || UndefinedInCodePage(c))
            bytes += static_cast<char>(c);
        else if (c == kEuro)
            bytes += '\x80';
        else
            bytes += '?';
    }
    return bytes;
}

// Undoes SingleByte as far as that is possible: a character that became '?' stays '?'. The two
// together give the form a hex argument is expected to have after a wrapper has converted it in
// place.
Text TextOfSingleByte(const std::string& bytes) {
    Text text;
    // Read as unsigned char, because a signed 0xE9 would widen to 0xFFE9.
    for (unsigned char b : bytes) text += b == 0x80 ? kEuro : static_cast<char16_t>(b);
    return text;
}

Text Widen(const std::string& ascii) { return Text(ascii.begin(), ascii.end()); }

// For reports only: each character from 0x80 up prints as '~', so two different texts can look the
// same.
std::string Narrow(const Text& text) {
    std::string narrow;
    for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '~';
    return narrow;
}

// Texts of ASCII and Latin-1 characters, sometimes with the euro sign (in
// the code page) or a character outside it.
Text DrawText(Choices& choices) {
    Text text;
    // Bytes are widened without mapping, so 0x80..0x9F become C1 controls and not the characters
    // the code page has there.
    for (std::uint8_t b : choices.Bytes(120, "text")) text += static_cast<char16_t>(b);
    if (choices.Rarely(4, "special character")) {
        // The added 1 lets the character go at the end too, and leaves one place to pick when the
        // text is empty.
        const std::size_t at = choices.Pick(static_cast<std::uint32_t>(text.size() + 1), "special at");
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), choices.Pick(2, "which") ? kOutside : kEuro);
    }
    return text;
}

Text DrawHexText(Choices& choices, const Bytes& bytes) {
    Text hex = Widen(DrawHexOf(choices, bytes, "hex"));
    // In single-byte form this is '?', which is no hex digit, so the reference refuses the whole
    // text whatever comes before it.
    if (choices.Rarely(16, "wide character")) hex += kOutside;
    return hex;
}

std::string TextReport(const char* what, const Text& text) { return std::string(what) + " " + Quote(Narrow(text)); }

std::string Expect(bool holds, const std::string& what) { return holds ? "" : what; }

std::string CheckWrapper(Library& lib, const WrapperCall& call) {
    using Op = WrapperCall::Op;
    switch (call.op) {
    case Op::HexFromBytes: {
        const Bytes bytes = call.bytes;
        const Text hex = HexFromBytes(lib, bytes);
        return Expect(hex == Widen(reference::UpperHex(call.bytes)), TextReport("gave", hex)) +
               Expect(bytes == call.bytes, "changed its input");
    }
    case Op::HexFromText: {
        const Text text = call.text;
        const Text hex = HexFromText(lib, text);
        // The expected hex is that of the single-byte form: a euro sign gives 80 and U+4E00 gives
        // 3F.
        const std::string single = SingleByte(call.text);
        return Expect(hex == Widen(reference::UpperHex(Bytes(single.begin(), single.end()))), TextReport("gave", hex)) +
               Expect(text == call.text, "changed its input");
    }
    case Op::BytesFromHex: {
        // Not const, because the wrapper leaves its single-byte conversion behind in this
        // argument, even when the digits are refused.
        Text hex = call.text;
        const Bytes bytes = BytesFromHex(lib, hex);
        const auto decoded = reference::DecodeHex(SingleByte(call.text));
        // Refused hex must give no bytes, the same result as empty hex.
        return Expect(bytes == decoded.value_or(Bytes{}), "gave " + HexOf(bytes)) +
               Expect(hex == TextOfSingleByte(SingleByte(call.text)), TextReport("left the hex", hex));
    }
    case Op::TextFromHex: {
        const Text text = TextFromHex(lib, call.text);
        const auto decoded = reference::DecodeHex(SingleByte(call.text));
        if (!decoded) return Expect(text.empty(), TextReport("gave", text));
        // One character per byte, the bytes outside 0x80..0x9F standing for
        // themselves.
        std::string failure = Expect(text.size() == decoded->size(), TextReport("gave", text));
        // The size was compared first, and a mismatch keeps the loop from running, so the index
        // stays within both sequences.
        for (std::size_t i = 0; failure.empty() && i < text.size(); ++i)
            if (((*decoded)[i] < 0x80 || (*decoded)[i] >= 0xA0) && text[i] != (*decoded)[i])
                failure = TextReport("gave", text);
        return failure;
    }
    case Op::PadHexToBlocks: {
        const Text hex = call.text;
        const std::int32_t blockLength = call.blockLength;
        const Text padded = PadHexToBlocks(lib, hex, blockLength);
        const auto decoded = reference::DecodeHex(SingleByte(call.text));
        Text expected;
        // The reference takes a remainder by the block length and stores the count in one byte,
        // hence the range check before it. With block length 4, "41" gives "41030303"; refused hex
        // or a length outside 1..255 leaves the expected text empty.
        if (decoded && blockLength >= 1 && blockLength <= 255)
            expected = Widen(reference::UpperHex(reference::Pad(*decoded, blockLength)));
        return Expect(padded == expected, TextReport("gave", padded)) +
               Expect(blockLength == call.blockLength && hex == call.text, "changed its arguments");
    }
    case Op::UnpadHexBlocks: {
        Text hex = call.text;
        const std::int32_t blockLength = call.blockLength;
        const Text unpadded = UnpadHexBlocks(lib, hex, blockLength);
        const Text after = TextOfSingleByte(SingleByte(call.text));
        const auto decoded = reference::DecodeHex(SingleByte(call.text));
        std::optional<Bytes> expected;
        if (decoded && blockLength >= 1 && blockLength <= 255) expected = reference::Unpad(*decoded, blockLength);
        // Invalid padding must return the hex itself, in its converted form and with its letter
        // case kept, while a success is upper-case hex made anew. With block length 4, "41030303"
        // gives "41", but "41030302" comes back whole, since the byte before the final 02 is 03.
        return Expect(unpadded == (expected ? Widen(reference::UpperHex(*expected)) : after),
                      TextReport("gave", unpadded)) +
               Expect(hex == after, TextReport("left the hex", hex)) +
               Expect(blockLength == call.blockLength, "changed the block length");
    }
    case Op::RoundTrip: {
        // Text to hex, padded, unpadded and back; and hex to bytes and back.
        const std::int32_t blockLength = call.blockLength >= 1 && call.blockLength <= 255 ? call.blockLength : 8;
        // A block length outside 1..255 was replaced by 8, because padding would then give the
        // empty text and nothing could come back.
        Text padded = PadHexToBlocks(lib, HexFromText(lib, call.text), blockLength);
        const Text back = TextFromHex(lib, UnpadHexBlocks(lib, padded, blockLength));
        Text hex = Widen(reference::UpperHex(call.bytes));
        const Text again = HexFromBytes(lib, BytesFromHex(lib, hex));
        // Only the single-byte form of the text can survive the trip, so U+4E00 is expected to
        // return as '?'.
        return Expect(back == TextOfSingleByte(SingleByte(call.text)), TextReport("text came back as", back)) +
               Expect(again == hex, TextReport("hex came back as", again));
    }
    }
    // Each case returns, so this is reached only by a value that is not an enumerator.
    return "unknown operation";
}

const char* NameOf(WrapperCall::Op op) {
    // Indexed by the enumerator's value, so the order must be that of WrapperCall::Op.
    static const char* const names[] = {"HexFromBytes",   "HexFromText",    "BytesFromHex", "TextFromHex",
                                        "PadHexToBlocks", "UnpadHexBlocks", "round trip"};
    return names[static_cast<int>(op)];
}

} // namespace

WrapperCall DrawWrapperCall(Choices& choices) {
    WrapperCall call;
    // 7 is the number of enumerators in Op; a new operation needs this count and the table in
    // NameOf raised with it.
    call.op = static_cast<WrapperCall::Op>(choices.Pick(7, "wrapper"));
    call.blockLength = DrawBlockLength(choices);
    call.bytes = choices.Bytes(200, "bytes");
    switch (call.op) {
    case WrapperCall::Op::HexFromText:
    case WrapperCall::Op::RoundTrip: call.text = DrawText(choices); break;
    case WrapperCall::Op::UnpadHexBlocks:
        // The padded data depends on the block length, which must therefore be drawn before.
        // call.bytes plays no part in this check and appears only in the report.
        call.text = DrawHexText(choices, DrawPadded(choices, call.blockLength));
        break;
    default: call.text = DrawHexText(choices, call.bytes); break;
    }
    return call;
}

std::string Check(Library& lib, const WrapperCall& call) {
    const std::string failure = CheckWrapper(lib, call);
    if (failure.empty()) return "";
    return std::string(NameOf(call.op)) + "(" + TextReport("text", call.text) + ", bytes " + HexOf(call.bytes) +
           ", blockLength " + std::to_string(call.blockLength) + "): " + failure;
}

} // namespace kestrune::harness
