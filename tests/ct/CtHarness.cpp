// Constant-time checks in the manner of BoringSSL's: the secret bytes are
// marked undefined for valgrind's memcheck, the library runs on them, and
// any branch or memory address that depends on them is reported as a use of
// an uninitialised value. The library is built for this with
// TQVELMORA_CT_VALGRIND, so that the few values it makes public on purpose
// (a validity flag, the length it yields) are marked defined again.
//
// usage: ct_harness <check>
//   unpad-bytes    PAD_UnpadBytes on padded plaintext
//   unpad-hex      PAD_UnpadHex on the hex of decrypted data
//   key-iv-hex     TDEA_HexMode with the key and IV texts secret
//   control-branch a check that branches on the secret (must be reported)
//   control-index  a table look-up indexed by the secret (must be reported)
// Exits 0 when every call gave the right answer; valgrind's own exit code
// (--error-exitcode) reports the leaks of secret data.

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

void Expect(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "wrong answer: %s\n", what.c_str());
        ++failures;
    }
}

void MakeSecret(void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n); }
void MakePublic(void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_DEFINED(p, n); }

// Padded data for every block length of interest, valid and spoilt: a wrong
// count byte, a wrong byte inside the padding, a count above the block.
std::vector<std::pair<Bytes, int>> PaddingCases()
{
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

void CheckUnpadBytes()
{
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

void CheckUnpadHex()
{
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

// TDEA_HexMode with the key and IV texts secret. The DES key schedule and
// round are table-driven and not constant-time (tqVelmora.h says so); their
// reports are suppressed by name in des-not-constant-time.supp, and nothing
// else is. So the decoding and checking of the key and IV texts are held
// to the constant-time rule, and the cipher that follows is explicitly not.
void CheckKeyAndIvHex()
{
    const std::string key = "3A7C19E05B62D48F9E1A0C35B7D2846E5F09A1C3E82B7D64";
    const std::string iv = "5b2e7a1d0c9f4e38";
    const std::string plain = "48656C6C6F20776F726C642104040404";
    struct Case {
        std::string key, iv, mode;
        std::int32_t expected;
    };
    const Case cases[] = {
        {key, iv, "CBC", TQV_OK},
        {key, iv, "ecb", TQV_OK},
        {"3a7c19e05b62d48f9e1a0c35b7d2846e5f09a1c3e82b7d64", "5B2E7A1D0C9F4E38", "CBC", TQV_OK},
        {"3A7C19E05B62D48F9E1A0C35B7D2846E5F09A1C3E82B7D6G", iv, "CBC", TQV_E_BAD_KEY},
        {key.substr(0, 46), iv, "CBC", TQV_E_BAD_KEY},
        {key, "5B2E7A1D0C9F4E3/", "CBC", TQV_E_BAD_IV},
        {key, iv.substr(0, 14), "CBC", TQV_E_BAD_IV},
    };
    for (const auto& c : cases) {
        std::vector<char> keyText(c.key.begin(), c.key.end()), ivText(c.iv.begin(), c.iv.end());
        keyText.push_back('\0');
        ivText.push_back('\0');
        std::vector<char> output(plain.size(), ' ');
        output.push_back('\0');
        MakeSecret(keyText.data(), c.key.size());
        MakeSecret(ivText.data(), c.iv.size());
        const std::int32_t result = TDEA_HexMode(output.data(), plain.c_str(), keyText.data(), TQV_ENCRYPT,
                                                 c.mode.c_str(), ivText.data());
        // The ciphertext depends on the key; the test looks at it only as
        // public data.
        MakePublic(output.data(), output.size());
        Expect(result == c.expected, "TDEA_HexMode with key " + c.key + " iv " + c.iv);
        if (c.expected == TQV_OK) {
            // Decrypting it again gives the plaintext back.
            std::string back(output.begin(), output.end() - 1);
            const std::int32_t again = TDEA_HexMode(back.data(), back.c_str(), c.key.c_str(), TQV_DECRYPT,
                                                    c.mode.c_str(), c.iv.c_str());
            Expect(again == TQV_OK && back == plain, "TDEA_HexMode round trip with key " + c.key);
        }
    }
}

// The negative controls: code that is plainly not constant-time, checked the
// same way. valgrind must report them, or the checks above prove nothing.
__attribute__((noinline)) bool BranchyPaddingCheck(const std::uint8_t* data, std::size_t length)
{
    const std::uint8_t count = data[length - 1];
    for (std::size_t i = 0; i < count && i < length; ++i)
        if (data[length - 1 - i] != count) return false;
    return true;
}

__attribute__((noinline)) std::uint8_t TableLookups(const std::uint8_t* data, std::size_t length)
{
    static std::uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i * 5 + 3);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + table[data[i]]);
    return sum;
}

void CheckControl(bool index)
{
    Bytes secret = Pad(Bytes{1, 2, 3}, 8);
    MakeSecret(secret.data(), secret.size());
    volatile std::uint8_t sink = index ? TableLookups(secret.data(), secret.size())
                                       : static_cast<std::uint8_t>(BranchyPaddingCheck(secret.data(), secret.size()));
    (void)sink;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string check = argc == 2 ? argv[1] : "";
    if (check == "unpad-bytes") CheckUnpadBytes();
    else if (check == "unpad-hex") CheckUnpadHex();
    else if (check == "key-iv-hex") CheckKeyAndIvHex();
    else if (check == "control-branch") CheckControl(false);
    else if (check == "control-index") CheckControl(true);
    else {
        std::fprintf(stderr, "usage: %s unpad-bytes|unpad-hex|key-iv-hex|control-branch|control-index\n", argv[0]);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
