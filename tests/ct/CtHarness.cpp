// Constant-time checks in the manner of BoringSSL's, on the shipped library:
// the secret bytes are marked undefined for valgrind's memcheck, the library
// runs on them, and any branch or memory address that depends on them is
// reported as a use of an uninitialised value. The library marks the few
// values it makes public on purpose (a verdict, a length) defined again
// (tqv::ct::declassify, ct.h); nothing else tells it that it is being checked.
//
// usage: ct_harness <check> [path]
//   one check per operation, every secret argument secret (the key, the IV,
//   the data; the text of a hex argument up to its terminator):
//   hex-str-from-bytes  CNV_HexStrFromBytes
//   bytes-from-hex-str  CNV_BytesFromHexStr, sizing and filling calls
//   pad-bytes-block     PAD_BytesBlock
//   unpad-bytes         PAD_UnpadBytes, valid and spoilt padding
//   pad-hex-block       PAD_HexBlock
//   unpad-hex           PAD_UnpadHex, valid and spoilt padding
//   bytes-mode          TDEA_BytesMode, both modes and directions
//   hex-mode            TDEA_HexMode, both modes and directions, in place
//                       too, and with a refused key or IV
//   control-branch      a check that branches on the secret (must be reported)
//   control-index       a table look-up indexed by the secret (must be reported)
// path: the library's instruction-set path (cpu_paths.h), the widest by
// default. valgrind runs AVX2 but not AVX-512, and its CPU says so: a path
// that the CPU, as the program sees it, cannot run exits 77, a skip.
// Exits 0 when every call gave the right answer; valgrind's own exit code
// (--error-exitcode) reports the leaks of secret data.

#include "CpuPathChoice.h"
#include "DefaultSettings.h"
#include "LetterCase.h"
#include "NegativeControls.h"
#include "ReferenceHex.h"
#include "ReferencePadding.h"
#include "ShippedPathControl.h"
#include "tqVelmora.h"

#include <valgrind/memcheck.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace kestrune::reference;
using kestrune::testing::LowerCase;

int failures = 0;

void Expect(bool holds, const std::string& what) {
    if (!holds) {
        std::fprintf(stderr, "wrong answer: %s\n", what.c_str());
        ++failures;
    }
}

void MakeSecret(void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n); }
void MakePublic(void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_DEFINED(p, n); }

// A zero-terminated copy of `text` whose characters are secret; the
// terminator, and so the length, is not.
std::vector<char> SecretText(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    MakeSecret(copy.data(), text.size());
    return copy;
}

Bytes Pattern(std::size_t length, unsigned step, unsigned start) {
    Bytes data(length);
    for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * step + start);
    return data;
}

// Lengths across the eight-digit words of the portable path and the tail,
// and around the vector widths.
std::vector<std::size_t> HexLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 17; ++length) lengths.push_back(length);
    for (std::size_t length : {31, 32, 33, 63, 64, 65, 100, 129, 200}) lengths.push_back(length);
    return lengths;
}

void CheckHexStrFromBytes() {
    for (std::size_t length : HexLengths()) {
        Bytes secret = Pattern(length, 29, 0x9A);
        const std::string expected = UpperHex(secret);
        std::string text(2 * length, ' ');
        MakeSecret(secret.data(), secret.size());
        const auto n = static_cast<std::int32_t>(length);
        const std::int32_t sized = CNV_HexStrFromBytes(nullptr, 0, secret.data(), n);
        const std::int32_t result =
            CNV_HexStrFromBytes(text.data(), static_cast<std::int32_t>(text.size()), secret.data(), n);
        MakePublic(text.data(), text.size());
        Expect(sized == 2 * n && result == 2 * n && text == expected, "CNV_HexStrFromBytes of " + expected);
    }
}

// A key text decoded (either case, and refused when a digit is bad), and
// longer texts that fill the vector registers of every path and end
// part-way through one: sizing, filling, and a capacity one byte short.
void CheckBytesFromHexStr() {
    const std::string keyHex = kestrune::defaults::kTestKeyHex;
    std::vector<std::string> texts = {keyHex, LowerCase(keyHex), keyHex.substr(0, 47) + "G", keyHex.substr(0, 13)};
    for (std::size_t length : {16, 33, 64, 100, 129, 300}) {
        std::string hex = UpperHex(Pattern(length, 53, 0x5C));
        texts.push_back(hex);
        hex = LowerCase(hex);
        texts.push_back(hex);
        hex[hex.size() - 3] = 'g';
        texts.push_back(hex);
    }
    for (const std::string& given : texts) {
        const auto expected = DecodeHex(given);
        std::vector<char> text = SecretText(given);
        std::uint8_t scratch = 0;
        const std::int32_t sized = CNV_BytesFromHexStr(&scratch, 0, text.data());
        Bytes bytes(given.size() / 2 + 1, 0);
        const std::int32_t filled =
            CNV_BytesFromHexStr(bytes.data(), static_cast<std::int32_t>(bytes.size()), text.data());
        MakePublic(bytes.data(), bytes.size());
        if (expected) {
            const auto n = static_cast<std::int32_t>(expected->size());
            Expect(sized == n && filled == n && std::equal(expected->begin(), expected->end(), bytes.begin()),
                   "CNV_BytesFromHexStr of " + given);
        } else {
            Expect(sized == TQV_E_BAD_HEX && filled == TQV_E_BAD_HEX, "CNV_BytesFromHexStr refusing " + given);
        }
        // The pass stops where the text passes the capacity and zeroes what
        // it wrote.
        if (given.size() >= 4) {
            Bytes shortOutput(given.size() / 2 - 1, 0xA5);
            const std::int32_t refused =
                CNV_BytesFromHexStr(shortOutput.data(), static_cast<std::int32_t>(shortOutput.size()), text.data());
            MakePublic(shortOutput.data(), shortOutput.size());
            Expect((refused == TQV_E_BUFFER_TOO_SHORT || refused == TQV_E_BAD_HEX) &&
                       std::all_of(shortOutput.begin(), shortOutput.end(),
                                   [](std::uint8_t b) { return b == 0 || b == 0xA5; }),
                   "CNV_BytesFromHexStr refusing " + given + " for a capacity one byte short");
        }
    }
}

// Data of lengths around each block length, padded into a separate buffer
// and in place.
void CheckPadBytesBlock() {
    for (int block : {1, 8, 16, 255}) {
        for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{100}}) {
            const Bytes data = Pattern(length, 7, 1);
            const Bytes expected = Pad(data, block);
            const auto n = static_cast<std::int32_t>(length);
            const auto capacity = static_cast<std::int32_t>(expected.size());
            // One byte more than the data, so that empty data has an address.
            Bytes input = data, output(expected.size(), 0), inPlace(expected.size(), 0);
            input.push_back(0);
            std::copy(data.begin(), data.end(), inPlace.begin());
            MakeSecret(input.data(), length);
            MakeSecret(inPlace.data(), length);
            const std::int32_t sized = PAD_BytesBlock(nullptr, 0, input.data(), n, block, 0);
            const std::int32_t apart = PAD_BytesBlock(output.data(), capacity, input.data(), n, block, 0);
            const std::int32_t within = PAD_BytesBlock(inPlace.data(), capacity, inPlace.data(), n, block, 0);
            MakePublic(output.data(), output.size());
            MakePublic(inPlace.data(), inPlace.size());
            Expect(sized == capacity && apart == capacity && within == capacity && output == expected &&
                       inPlace == expected,
                   "PAD_BytesBlock of " + UpperHex(data) + " to blocks of " + std::to_string(block));
        }
    }
}

// Padded data for every block length of interest, valid and spoilt: a wrong
// count byte, a wrong byte inside the padding, a count above the block.
std::vector<std::pair<Bytes, int>> PaddingCases() {
    std::vector<std::pair<Bytes, int>> cases;
    for (int block : {1, 8, 16, 255}) {
        for (std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{block == 1 ? 1u : 2u * block - 1}}) {
            const Bytes padded = Pad(Pattern(length, 7, 1), block);
            cases.emplace_back(padded, block);
            Bytes inner = padded;
            inner[inner.size() - inner.back()] ^= 0x10;
            cases.emplace_back(inner, block);
            Bytes count = padded;
            count.back() = static_cast<std::uint8_t>(block == 255 ? 0 : block + 1);
            cases.emplace_back(count, block);
        }
    }
    return cases;
}

void CheckUnpadBytes() {
    for (const auto& [padded, block] : PaddingCases()) {
        const auto expected = Unpad(padded, block);
        Bytes buffer = padded;
        const auto length = static_cast<std::int32_t>(buffer.size());
        MakeSecret(buffer.data(), buffer.size());
        const std::int32_t result = PAD_UnpadBytes(buffer.data(), length, buffer.data(), length, block, 0);
        MakePublic(buffer.data(), buffer.size());
        if (expected) {
            Expect(result == static_cast<std::int32_t>(expected->size()) &&
                       std::equal(expected->begin(), expected->end(), buffer.begin()),
                   "PAD_UnpadBytes of " + UpperHex(padded));
        } else {
            Expect(result == TQV_E_BAD_PADDING, "PAD_UnpadBytes refusing " + UpperHex(padded));
        }
    }
}

// Hex texts of either case padded, and texts refused: a bad digit, an odd
// count of digits.
void CheckPadHexBlock() {
    for (int block : {1, 8, 16, 255}) {
        for (std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{8}, std::size_t{70}}) {
            const Bytes data = Pattern(length, 13, 0xB1);
            const std::string expected = UpperHex(Pad(data, block));
            const auto capacity = static_cast<std::int32_t>(expected.size());
            for (const std::string& given : {UpperHex(data), LowerCase(UpperHex(data))}) {
                std::vector<char> text = SecretText(given);
                std::string output(expected.size(), ' ');
                const std::int32_t sized = PAD_HexBlock(nullptr, 0, text.data(), block, 0);
                const std::int32_t result = PAD_HexBlock(output.data(), capacity, text.data(), block, 0);
                MakePublic(output.data(), output.size());
                Expect(sized == capacity && result == capacity && output == expected,
                       "PAD_HexBlock of " + given + " to blocks of " + std::to_string(block));
            }
        }
    }
    const std::string digits = UpperHex(Pattern(40, 13, 0xB1));
    for (const std::string& bad : {digits.substr(0, 37) + "x" + digits.substr(38), digits.substr(0, 79)}) {
        std::vector<char> text = SecretText(bad);
        std::string output(96, ' ');
        Expect(PAD_HexBlock(output.data(), 96, text.data(), 8, 0) == TQV_E_BAD_HEX, "PAD_HexBlock refusing " + bad);
    }
}

void CheckUnpadHex() {
    for (const auto& [padded, block] : PaddingCases()) {
        const auto expected = Unpad(padded, block);
        for (bool lower : {false, true}) {
            const std::string hex = lower ? LowerCase(UpperHex(padded)) : UpperHex(padded);
            std::vector<char> buffer = SecretText(hex);
            const auto capacity = static_cast<std::int32_t>(hex.size());
            const std::int32_t result = PAD_UnpadHex(buffer.data(), capacity, buffer.data(), block, 0);
            MakePublic(buffer.data(), buffer.size());
            if (expected) {
                const std::string kept = UpperHex(*expected);
                Expect(result == static_cast<std::int32_t>(kept.size()) &&
                           std::string(buffer.data(), kept.size()) == kept,
                       "PAD_UnpadHex of " + hex);
            } else {
                Expect(result == TQV_E_BAD_PADDING, "PAD_UnpadHex refusing " + hex);
            }
        }
    }
}

struct ModeCase {
    const char* mode;
    std::int32_t direction;
};
constexpr ModeCase kModes[] = {{"CBC", TQV_ENCRYPT}, {"CBC", TQV_DECRYPT}, {"ECB", TQV_ENCRYPT}, {"ECB", TQV_DECRYPT}};

std::int32_t Inverse(std::int32_t direction) { return direction == TQV_DECRYPT ? TQV_ENCRYPT : TQV_DECRYPT; }

// Everything secret, the key, the IV and the data, at lengths that take the
// serial kernel (1 block), the lane kernel (3: one group; 20: a pair of
// groups and a part of one), a short batch, a whole one and one more block
// on every path. Each answer must be the one the same call gives on public
// data, and the other direction must give the input back.
void CheckBytesMode() {
    const Bytes key = Pattern(24, 37, 11), iv = Pattern(8, 53, 5);
    for (const ModeCase& c : kModes) {
        for (std::size_t blocks : {1, 3, 20, 64, 65, 256, 257}) {
            const Bytes data = Pattern(8 * blocks, 101, 3);
            const auto length = static_cast<std::int32_t>(data.size());
            Bytes expected(data.size()), back(data.size());
            const std::int32_t open =
                TDEA_BytesMode(expected.data(), data.data(), length, key.data(), c.direction, c.mode, iv.data());
            const std::int32_t inverse = TDEA_BytesMode(back.data(), expected.data(), length, key.data(),
                                                        Inverse(c.direction), c.mode, iv.data());
            Bytes secretKey = key, secretIv = iv, buffer = data;
            MakeSecret(secretKey.data(), secretKey.size());
            MakeSecret(secretIv.data(), secretIv.size());
            MakeSecret(buffer.data(), buffer.size());
            const std::int32_t result = TDEA_BytesMode(buffer.data(), buffer.data(), length, secretKey.data(),
                                                       c.direction, c.mode, secretIv.data());
            MakePublic(buffer.data(), buffer.size());
            Expect(open == TQV_OK && inverse == TQV_OK && back == data && result == TQV_OK && buffer == expected,
                   std::string("TDEA_BytesMode ") + c.mode + " on " + std::to_string(blocks) + " secret blocks");
        }
    }
}

// The key, the IV and the input text secret: their decoding and checks, the
// key schedule, the cipher and the encoding of what it gives, into a
// separate text and in place (where the output text is the secret input,
// whose digits are not searched again for its terminator).
void CheckHexMode() {
    const std::string key = kestrune::defaults::kTestKeyHex;
    const std::string iv = LowerCase(kestrune::defaults::kTestIvHex);
    for (const ModeCase& c : kModes) {
        for (std::size_t blocks : {1, 3, 65}) {
            const std::string plain = LowerCase(UpperHex(Pattern(8 * blocks, 17, 0x42)));
            std::string expected(plain.size(), ' ');
            const std::int32_t open =
                TDEA_HexMode(expected.data(), plain.c_str(), key.c_str(), c.direction, c.mode, iv.c_str());
            for (bool inPlace : {false, true}) {
                std::vector<char> keyText = SecretText(key), ivText = SecretText(iv), input = SecretText(plain);
                std::vector<char> separate(plain.size() + 1, ' ');
                separate.back() = '\0';
                std::vector<char>& output = inPlace ? input : separate;
                const std::int32_t result =
                    TDEA_HexMode(output.data(), input.data(), keyText.data(), c.direction, c.mode, ivText.data());
                MakePublic(output.data(), output.size());
                std::string given(output.begin(), output.end() - 1);
                Expect(open == TQV_OK && result == TQV_OK && given == expected,
                       std::string("TDEA_HexMode ") + c.mode + " on " + std::to_string(blocks) + " secret blocks" +
                           (inPlace ? " in place" : ""));
                const std::int32_t back =
                    TDEA_HexMode(given.data(), given.c_str(), key.c_str(), Inverse(c.direction), c.mode, iv.c_str());
                Expect(back == TQV_OK && LowerCase(given) == plain,
                       std::string("TDEA_HexMode ") + c.mode + " round trip on " + std::to_string(blocks) + " blocks");
            }
        }
    }
    // Refused keys and IVs: a bad digit, a text too short; the verdict is
    // the only thing made public.
    const std::string plain = "48656C6C6F20776F726C642104040404";
    struct Refused {
        std::string key, iv;
        std::int32_t expected;
    };
    const Refused refused[] = {
        {key.substr(0, 47) + "G", iv, TQV_E_BAD_KEY},
        {key.substr(0, 46), iv, TQV_E_BAD_KEY},
        {key, iv.substr(0, 15) + "/", TQV_E_BAD_IV},
        {key, iv.substr(0, 14), TQV_E_BAD_IV},
    };
    for (const Refused& r : refused) {
        std::vector<char> keyText = SecretText(r.key), ivText = SecretText(r.iv), input = SecretText(plain);
        std::string output(plain.size(), ' ');
        const std::int32_t result =
            TDEA_HexMode(output.data(), input.data(), keyText.data(), TQV_ENCRYPT, "CBC", ivText.data());
        Expect(result == r.expected, "TDEA_HexMode refusing key " + r.key + " iv " + r.iv);
    }
}

void CheckControl(bool index) {
    Bytes secret = Pad(Bytes{1, 2, 3}, 8);
    MakeSecret(secret.data(), secret.size());
    using namespace kestrune::testing;
    volatile std::uint8_t sink = index ? TableLookups(secret.data(), secret.size())
                                       : static_cast<std::uint8_t>(BranchyPaddingCheck(secret.data(), secret.size()));
    (void)sink;
}

struct Check {
    const char* name;
    void (*run)();
};
constexpr Check kChecks[] = {
    {"hex-str-from-bytes", CheckHexStrFromBytes},
    {"bytes-from-hex-str", CheckBytesFromHexStr},
    {"pad-bytes-block", CheckPadBytesBlock},
    {"unpad-bytes", CheckUnpadBytes},
    {"pad-hex-block", CheckPadHexBlock},
    {"unpad-hex", CheckUnpadHex},
    {"bytes-mode", CheckBytesMode},
    {"hex-mode", CheckHexMode},
    {"control-branch", [] { CheckControl(false); }},
    {"control-index", [] { CheckControl(true); }},
};

} // namespace

int main(int argc, char** argv) {
    const Check* check = nullptr;
    if (argc == 2 || argc == 3)
        for (const Check& c : kChecks)
            if (std::strcmp(argv[1], c.name) == 0) check = &c;
    if (check == nullptr) {
        std::fprintf(stderr, "usage: %s <check> [path]; the checks:", argv[0]);
        for (const Check& c : kChecks) std::fprintf(stderr, " %s", c.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const auto control = kestrune::ct::ShippedPathControl(reinterpret_cast<const void*>(&CNV_HexStrFromBytes));
    if (!control) return 2;
    using namespace kestrune::testing;
    if (const int status = StatusUnlessTaken(TakeCpuPath(argc == 3 ? argv[2] : nullptr, *control))) return status;
    check->run();
    return failures == 0 ? 0 : 1;
}
