// Constant-time checks in the manner of BoringSSL's: the secret bytes are
// marked undefined for valgrind's memcheck, the library runs on them, and
// any branch or memory address that depends on them is reported as a use of
// an uninitialised value. The library is built for this with
// TQVELMORA_CT_VALGRIND, so that the few values it makes public on purpose
// (a validity flag, the length it yields) are marked defined again.
//
// usage: ct_harness <check> [path]
//   unpad-bytes    PAD_UnpadBytes on padded plaintext
//   unpad-hex      PAD_UnpadHex on the hex of decrypted data
//   key-iv-hex     TDEA_HexMode with the key and IV texts secret
//   hex-conversion CNV_BytesFromHexStr and CNV_HexStrFromBytes on secrets
//   bitsliced-modes ECB both ways and CBC decryption with the key, the IV
//                  and the data secret
//   control-branch a check that branches on the secret (must be reported)
//   control-index  a table look-up indexed by the secret (must be reported)
// path: the library's instruction-set path (cpu_paths.h), the widest by
// default. valgrind runs AVX2 but not AVX-512, and its CPU says so: a path
// that the CPU, as the program sees it, cannot run exits 77, a skip.
// Exits 0 when every call gave the right answer; valgrind's own exit code
// (--error-exitcode) reports the leaks of secret data.

#include "CpuPathChoice.h"
#include "DefaultSettings.h"
#include "ReferenceHex.h"
#include "ReferencePadding.h"
#include "tqVelmora.h"

#include <valgrind/memcheck.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace kestrune::reference;

int failures = 0;

void Expect(bool holds, const std::string& what) {
    if (!holds) {
        std::fprintf(stderr, "wrong answer: %s\n", what.c_str());
        ++failures;
    }
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void MakeSecret(void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n); }
void MakePublic(void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_DEFINED(p, n); }

// Padded data for every block length of interest, valid and spoilt: a wrong
// count byte, a wrong byte inside the padding, a count above the block.
std::vector<std::pair<Bytes, int>> PaddingCases() {
    std::vector<std::pair<Bytes, int>> cases;
    for (int block : {1, 8, 16, 255}) {
        for (std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{block == 1 ? 1u : 2u * block - 1}}) {
            Bytes data(length);
            for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 1);
            const Bytes padded = Pad(data, block);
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

void CheckUnpadHex() {
    for (const auto& [padded, block] : PaddingCases()) {
        const auto expected = Unpad(padded, block);
        for (bool lower : {false, true}) {
            std::string hex = UpperHex(padded);
            if (lower)
                for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::vector<char> buffer(hex.begin(), hex.end());
            buffer.push_back('\0');
            const auto capacity = static_cast<std::int32_t>(hex.size());
            // The digits are secret; the terminator, and so the length, is not.
            MakeSecret(buffer.data(), hex.size());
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

// TDEA_HexMode with the key and IV texts secret: their decoding and checks,
// the key schedule, the cipher in every mode and direction and the encoding
// of what it gives are all held to the constant-time rule, with no
// suppression.
void CheckKeyAndIvHex() {
    const std::string key = kestrune::defaults::kTestKeyHex;
    const std::string iv = Lower(kestrune::defaults::kTestIvHex);
    const std::string plain = "48656C6C6F20776F726C642104040404";
    struct Case {
        std::string key, iv, mode;
        std::int32_t direction, expected;
    };
    const Case cases[] = {
        {key, iv, "CBC", TQV_ENCRYPT, TQV_OK},
        {key, iv, "CBC", TQV_DECRYPT, TQV_OK},
        {key, iv, "ecb", TQV_ENCRYPT, TQV_OK},
        {Lower(key), kestrune::defaults::kTestIvHex, "CBC", TQV_ENCRYPT, TQV_OK},
        {key.substr(0, 47) + "G", iv, "CBC", TQV_ENCRYPT, TQV_E_BAD_KEY},
        {key.substr(0, 46), iv, "CBC", TQV_ENCRYPT, TQV_E_BAD_KEY},
        {key, iv.substr(0, 15) + "/", "CBC", TQV_ENCRYPT, TQV_E_BAD_IV},
        {key, iv.substr(0, 14), "CBC", TQV_DECRYPT, TQV_E_BAD_IV},
    };
    for (const auto& c : cases) {
        std::vector<char> keyText(c.key.begin(), c.key.end()), ivText(c.iv.begin(), c.iv.end());
        keyText.push_back('\0');
        ivText.push_back('\0');
        std::vector<char> output(plain.size(), ' ');
        output.push_back('\0');
        MakeSecret(keyText.data(), c.key.size());
        MakeSecret(ivText.data(), c.iv.size());
        const std::int32_t result =
            TDEA_HexMode(output.data(), plain.c_str(), keyText.data(), c.direction, c.mode.c_str(), ivText.data());
        // The output depends on the key; the test looks at it only as
        // public data.
        MakePublic(output.data(), output.size());
        Expect(result == c.expected, "TDEA_HexMode with key " + c.key + " iv " + c.iv);
        if (c.expected == TQV_OK) {
            // The other direction gives the input back.
            std::string back(output.begin(), output.end() - 1);
            const std::int32_t inverse = c.direction == TQV_DECRYPT ? TQV_ENCRYPT : TQV_DECRYPT;
            const std::int32_t again =
                TDEA_HexMode(back.data(), back.c_str(), c.key.c_str(), inverse, c.mode.c_str(), c.iv.c_str());
            Expect(again == TQV_OK && back == plain, "TDEA_HexMode round trip with key " + c.key);
        }
    }
}

// The hex conversions on secret data: a key text decoded (sizing and
// filling calls, either case, and refused when a digit is bad), longer texts
// that fill the vector registers of every path and end part-way through one,
// and secret bytes encoded at every length across the eight-digit words and
// the tail, and at lengths around the vector widths.
void CheckHexConversion() {
    const std::string keyHex = kestrune::defaults::kTestKeyHex;
    std::vector<std::string> texts = {keyHex, Lower(keyHex), keyHex.substr(0, 47) + "G", keyHex.substr(0, 13)};
    for (std::size_t length : {16, 33, 64, 100, 129, 300}) {
        Bytes data(length);
        for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * 53 + 0x5C);
        std::string hex = Lower(UpperHex(data));
        texts.push_back(UpperHex(data));
        texts.push_back(hex);
        hex[hex.size() - 3] = 'g';
        texts.push_back(hex);
    }
    for (const std::string& given : texts) {
        const auto expected = DecodeHex(given);
        std::vector<char> text(given.begin(), given.end());
        text.push_back('\0');
        // The digits are secret; the terminator, and so the length, is not.
        MakeSecret(text.data(), given.size());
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
        // One byte short: the pass stops where the text passes the capacity
        // and zeroes what it wrote.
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
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 17; ++length) lengths.push_back(length);
    for (std::size_t length : {31, 32, 33, 63, 64, 65, 100, 200}) lengths.push_back(length);
    for (std::size_t length : lengths) {
        Bytes secret(length);
        for (std::size_t i = 0; i < length; ++i) secret[i] = static_cast<std::uint8_t>(i * 29 + 0x9A);
        const std::string expected = UpperHex(secret);
        std::string text(2 * length, ' ');
        MakeSecret(secret.data(), secret.size());
        const std::int32_t result = CNV_HexStrFromBytes(text.data(), static_cast<std::int32_t>(text.size()),
                                                        secret.data(), static_cast<std::int32_t>(length));
        MakePublic(text.data(), text.size());
        Expect(result == static_cast<std::int32_t>(expected.size()) && text == expected,
               "CNV_HexStrFromBytes of " + expected);
    }
}

// The parallel modes with everything secret: the key, the IV and the data,
// at lengths that take the serial kernel (1 block), the lane kernel (3: one
// group; 20: a pair of groups and a part of one), a short batch, a whole one
// and one more block on every path. Each answer must be the one the same
// call gives on public data.
void CheckBitslicedModes() {
    Bytes key(24), iv(8);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<std::uint8_t>(i * 53 + 5);
    struct Case {
        const char* mode;
        std::int32_t direction;
    };
    for (const Case& c : {Case{"ECB", TQV_ENCRYPT}, Case{"ECB", TQV_DECRYPT}, Case{"CBC", TQV_DECRYPT}}) {
        for (std::size_t blocks : {1, 3, 20, 64, 65, 256, 257}) {
            Bytes data(8 * blocks);
            for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 101 + 3);
            const auto length = static_cast<std::int32_t>(data.size());
            Bytes expected(data.size());
            const std::int32_t plain =
                TDEA_BytesMode(expected.data(), data.data(), length, key.data(), c.direction, c.mode, iv.data());
            Bytes secretKey = key, secretIv = iv, buffer = data;
            MakeSecret(secretKey.data(), secretKey.size());
            MakeSecret(secretIv.data(), secretIv.size());
            MakeSecret(buffer.data(), buffer.size());
            const std::int32_t result = TDEA_BytesMode(buffer.data(), buffer.data(), length, secretKey.data(),
                                                       c.direction, c.mode, secretIv.data());
            MakePublic(buffer.data(), buffer.size());
            Expect(plain == TQV_OK && result == TQV_OK && buffer == expected,
                   std::string("TDEA_BytesMode ") + c.mode + " on " + std::to_string(blocks) + " secret blocks");
        }
    }
}

// The negative controls: code that is plainly not constant-time, checked the
// same way. valgrind must report them, or the checks above prove nothing.
__attribute__((noinline)) bool BranchyPaddingCheck(const std::uint8_t* data, std::size_t length) {
    const std::uint8_t count = data[length - 1];
    for (std::size_t i = 0; i < count && i < length; ++i)
        if (data[length - 1 - i] != count) return false;
    return true;
}

__attribute__((noinline)) std::uint8_t TableLookups(const std::uint8_t* data, std::size_t length) {
    static std::uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i * 5 + 3);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + table[data[i]]);
    return sum;
}

void CheckControl(bool index) {
    Bytes secret = Pad(Bytes{1, 2, 3}, 8);
    MakeSecret(secret.data(), secret.size());
    volatile std::uint8_t sink = index ? TableLookups(secret.data(), secret.size())
                                       : static_cast<std::uint8_t>(BranchyPaddingCheck(secret.data(), secret.size()));
    (void)sink;
}

} // namespace

int main(int argc, char** argv) {
    const std::string check = argc == 2 || argc == 3 ? argv[1] : "";
    using kestrune::testing::CpuPathChoice;
    switch (kestrune::testing::TakeCpuPath(argc == 3 ? argv[2] : nullptr)) {
    case CpuPathChoice::taken: break;
    case CpuPathChoice::cannot_run: return kestrune::testing::kSkippedExitCode;
    case CpuPathChoice::unknown: return 2;
    }
    if (check == "unpad-bytes")
        CheckUnpadBytes();
    else if (check == "unpad-hex")
        CheckUnpadHex();
    else if (check == "key-iv-hex")
        CheckKeyAndIvHex();
    else if (check == "hex-conversion")
        CheckHexConversion();
    else if (check == "bitsliced-modes")
        CheckBitslicedModes();
    else if (check == "control-branch")
        CheckControl(false);
    else if (check == "control-index")
        CheckControl(true);
    else {
        std::fprintf(stderr,
                     "usage: %s unpad-bytes|unpad-hex|key-iv-hex|hex-conversion|bitsliced-modes|control-branch|"
                     "control-index [path]\n",
                     argv[0]);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
