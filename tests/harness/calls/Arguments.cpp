#include "Arguments.h"

#include "LetterCase.h"
#include "ReferenceHex.h"
#include "ReferencePadding.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace kestrune::harness {

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, kMin, std::numeric_limits<std::int32_t>::max()));
}

bool SameLetters(const std::string& text, const char* upper) {
    std::string folded = text;
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded == upper;
}

} // namespace

std::int32_t DrawCapacity(Choices& choices, std::int64_t needed) {
    switch (choices.Pick(8, "capacity")) {
    case 0: return Clamp32(needed);
    case 1: return Clamp32(needed + 1 + choices.Pick(16, "capacity surplus"));
    case 2: return 0;
    case 3: return Clamp32(needed - 1);
    case 4: return Clamp32(needed - 1 - choices.Pick(16, "capacity shortfall"));
    case 5: return -1;
    case 6: return kMin;
    default: return Clamp32(-1 - static_cast<std::int64_t>(choices.Pick(0x7FFFFFFF, "negative capacity")));
    }
}

OutputLayout DrawOutput(Choices& choices, std::int64_t needed) {
    OutputLayout layout;
    layout.capacity = DrawCapacity(choices, needed);
    // Mostly a non-null output; a null one where a sizing call allows it
    // and, rarely, where it is an error.
    layout.null = layout.capacity == 0 ? choices.Pick(2, "null sizing output") == 1 : choices.Rarely(16, "null output");
    static const std::size_t spares[] = {0, 1, 8};
    layout.spare = spares[choices.Pick(3, "spare bytes")];
    layout.fill = static_cast<std::uint8_t>(choices.Pick(256, "output fill"));
    return layout;
}

std::int32_t DrawBlockLength(Choices& choices) {
    switch (choices.Pick(10, "block length")) {
    case 0:
    case 1: return 8;
    case 2: return static_cast<std::int32_t>(1 + choices.Pick(255, "valid block length"));
    case 3: return 16;
    case 4: return 1;
    case 5: return 255;
    case 6: return 0;
    case 7: return 256;
    case 8: return -8;
    default: return choices.AnyInt32("any block length");
    }
}

std::int32_t DrawOptions(Choices& choices) {
    switch (choices.Pick(8, "options")) {
    case 7: return choices.AnyInt32("any options");
    case 6: return 1;
    default: return 0;
    }
}

std::int32_t DrawDirection(Choices& choices) {
    switch (choices.Pick(6, "direction")) {
    case 0: return -1;
    case 1: return 0;
    case 2: return 1;
    case 3: return kMin;
    case 4: return 0;
    default: return choices.AnyInt32("any direction");
    }
}

std::string DrawMode(Choices& choices) {
    static const char* const modes[] = {"CBC", "ECB",  "cbc",  "ecb",  "Cbc", "eCb", "cBC",           "EcB",         "",
                                        "CB",  "CBCC", "CBC ", " ECB", "CTR", "EBC", "C\xC2\x42\x43", "\xE3\xE2\xE3"};
    constexpr std::uint32_t count = sizeof modes / sizeof modes[0];
    const std::uint32_t pick = choices.Pick(count + 1, "mode");
    if (pick < count) return modes[pick];
    return DrawJunkText(choices, 6, "junk mode");
}

std::string DrawHexOf(Choices& choices, const ByteString& bytes, const char* what) {
    std::string hex = reference::UpperHex(bytes);
    switch (choices.Pick(8, what)) {
    case 0:
    case 1: return hex;
    case 2: return testing::LowerCase(hex);
    case 3: {
        // Mixed case, digit by digit, from the fuzzer's bits.
        const ByteString bits = choices.Bytes(hex.size() / 8 + 1, "case bits");
        for (std::size_t i = 0; i < hex.size() && i / 8 < bits.size(); ++i)
            if (bits[i / 8] >> (i % 8) & 1)
                hex[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i])));
        return hex;
    }
    case 4: {
        // One character that is not a hex digit, including the neighbours
        // of the digit ranges and bytes above 0x7F.
        static const char bad[] = {'g', 'G',    '@',    '`',    '/',    ':',    ' ',   'x',
                                   '-', '\x7F', '\x80', '\xB0', '\xC6', '\xFF', '\x01'};
        const char c = bad[choices.Pick(sizeof bad, "bad digit")];
        const std::size_t at = choices.Pick(static_cast<std::uint32_t>(hex.size() + 1), "bad digit at");
        if (at < hex.size())
            hex[at] = c;
        else
            hex += c;
        return hex;
    }
    case 5:
        // An odd number of digits.
        if (!hex.empty() && choices.Pick(2, "drop or add"))
            hex.pop_back();
        else
            hex += "A";
        return hex;
    case 6: return DrawJunkText(choices, 40, "junk hex");
    default: return "";
    }
}

ByteString DrawPadded(Choices& choices, std::int32_t blockLength) {
    const int block = blockLength >= 1 && blockLength <= 255 ? blockLength : 8;
    ByteString padded = reference::Pad(choices.Bytes(300, "data"), block);
    switch (choices.Pick(8, "padding")) {
    case 0:
    case 1:
    case 2: return padded;
    case 3: {
        // One pad byte changed.
        const std::size_t back = 1 + choices.Pick(padded.back(), "spoilt pad byte");
        padded[padded.size() - back] ^= static_cast<std::uint8_t>(1 + choices.Pick(255, "spoiler"));
        return padded;
    }
    case 4: {
        // A count byte out of range: 0, one too many, or any byte.
        static const int lasts[] = {0, -1, -2};
        const int last = lasts[choices.Pick(3, "bad count")];
        padded.back() = static_cast<std::uint8_t>(last == 0 ? 0 : last == -1 ? block + 1 : choices.Pick(256, "count"));
        return padded;
    }
    case 5: padded.pop_back(); return padded;
    case 6: return choices.Bytes(300, "raw padded");
    default: return {};
    }
}

std::string DrawJunkText(Choices& choices, std::size_t maxLength, const char* what) {
    std::string text;
    for (std::uint8_t b : choices.Bytes(maxLength, what))
        if (b != 0) text += static_cast<char>(b);
    return text;
}

ByteString DrawFixed(Choices& choices, std::size_t length, const char* what) {
    ByteString bytes = choices.Bytes(length, what);
    bytes.resize(length, 0);
    return bytes;
}

bool IsCbc(const std::string& mode) { return SameLetters(mode, "CBC"); }
bool IsEcb(const std::string& mode) { return SameLetters(mode, "ECB"); }

} // namespace kestrune::harness
