// Every operation refuses each kind of bad argument with its own code and
// leaves the output untouched, the bytes past its capacity included.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "DefaultSettings.h"
#include "lib_calls.h"

namespace tqvtest {
namespace {

const Bytes kKey = from_hex(kestrune::defaults::kTestKeyHex);
const Bytes kIv = from_hex(kestrune::defaults::kTestIvHex);
const std::string kKeyHex = to_hex(kKey), kIvHex = to_hex(kIv);
const Bytes kData = from_hex("48656C6C6F20776F726C642104040404"); // 16 bytes, valid padding
const std::string kDataHex = to_hex(kData);
const std::uint8_t* const kNoBytes = nullptr;
const char* const kNoText = nullptr;

struct BadCall {
    const char* name;
    int32_t expected;
    std::size_t outputSize; // usable bytes of the guarded output
    bool text;              // a text of blanks rather than zero bytes
    std::function<int32_t(Guarded&)> call;
};

std::vector<BadCall> bad_calls() {
    const int32_t n = static_cast<int32_t>(kData.size());
    const uint8_t* d = kData.data();
    const char* h = kDataHex.c_str();
    const char* k = kKeyHex.c_str();
    const char* iv = kIvHex.c_str();
    std::string keyWithX = kKeyHex, ivWithDot = kIvHex;
    keyWithX[0] = 'Q';
    ivWithDot[15] = '.';
    const std::string key46 = kKeyHex.substr(2), key50 = kKeyHex + std::string(2, '0');
    const std::string iv14 = kIvHex.substr(2), iv18 = kIvHex + std::string(2, '0');
    return {
        // CNV_HexStrFromBytes
        {"hex-from-bytes: null input", TQV_E_NULL_POINTER, 32, true,
         [=](Guarded& o) { return CNV_HexStrFromBytes(o.text(), 32, kNoBytes, n); }},
        {"hex-from-bytes: null output", TQV_E_NULL_POINTER, 0, true,
         [=](Guarded&) { return CNV_HexStrFromBytes(nullptr, 32, d, n); }},
        {"hex-from-bytes: negative length", TQV_E_BAD_LENGTH, 32, true,
         [=](Guarded& o) { return CNV_HexStrFromBytes(o.text(), 32, d, -1); }},
        {"hex-from-bytes: negative capacity", TQV_E_BAD_LENGTH, 32, true,
         [=](Guarded& o) { return CNV_HexStrFromBytes(o.text(), -1, d, n); }},
        {"hex-from-bytes: capacity one short", TQV_E_BUFFER_TOO_SHORT, 31, true,
         [=](Guarded& o) { return CNV_HexStrFromBytes(o.text(), 31, d, n); }},
        {"hex-from-bytes: 2 * length overflows", TQV_E_BAD_LENGTH, 0, true,
         [=](Guarded&) { return CNV_HexStrFromBytes(nullptr, 0, d, INT32_MAX / 2 + 1); }},
        // CNV_BytesFromHexStr
        {"bytes-from-hex: null input", TQV_E_NULL_POINTER, 16, false,
         [=](Guarded& o) { return CNV_BytesFromHexStr(o.bytes(), 16, kNoText); }},
        {"bytes-from-hex: null output", TQV_E_NULL_POINTER, 0, false,
         [=](Guarded&) { return CNV_BytesFromHexStr(nullptr, 16, h); }},
        {"bytes-from-hex: negative capacity", TQV_E_BAD_LENGTH, 16, false,
         [=](Guarded& o) { return CNV_BytesFromHexStr(o.bytes(), -1, h); }},
        {"bytes-from-hex: capacity one short", TQV_E_BUFFER_TOO_SHORT, 15, false,
         [=](Guarded& o) { return CNV_BytesFromHexStr(o.bytes(), 15, h); }},
        {"bytes-from-hex: odd digits", TQV_E_BAD_HEX, 2, false,
         [=](Guarded& o) { return CNV_BytesFromHexStr(o.bytes(), 2, "ABC"); }},
        {"bytes-from-hex: non-hex digit", TQV_E_BAD_HEX, 2, false,
         [=](Guarded& o) { return CNV_BytesFromHexStr(o.bytes(), 2, "0G"); }},
        {"bytes-from-hex: non-hex digit, sizing", TQV_E_BAD_HEX, 1, false,
         [=](Guarded& o) { return CNV_BytesFromHexStr(o.bytes(), 0, "12 4"); }},
        // PAD_BytesBlock
        {"pad-bytes: null input", TQV_E_NULL_POINTER, 24, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), 24, kNoBytes, n, 8, 0); }},
        {"pad-bytes: null output", TQV_E_NULL_POINTER, 0, false,
         [=](Guarded&) { return PAD_BytesBlock(nullptr, 24, d, n, 8, 0); }},
        {"pad-bytes: negative length", TQV_E_BAD_LENGTH, 24, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), 24, d, -1, 8, 0); }},
        {"pad-bytes: negative capacity", TQV_E_BAD_LENGTH, 24, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), -1, d, n, 8, 0); }},
        {"pad-bytes: block length 0", TQV_E_BAD_BLOCK_LENGTH, 24, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), 24, d, n, 0, 0); }},
        {"pad-bytes: block length 256", TQV_E_BAD_BLOCK_LENGTH, 24, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), 24, d, n, 256, 0); }},
        {"pad-bytes: block length -1", TQV_E_BAD_BLOCK_LENGTH, 24, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), 24, d, n, -1, 0); }},
        {"pad-bytes: options", TQV_E_BAD_OPTION, 24, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), 24, d, n, 8, 1); }},
        {"pad-bytes: capacity one short", TQV_E_BUFFER_TOO_SHORT, 23, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), 23, d, n, 8, 0); }},
        {"pad-bytes: padded length overflows", TQV_E_BAD_LENGTH, 1, false,
         [=](Guarded& o) { return PAD_BytesBlock(o.bytes(), 0, d, INT32_MAX - 3, 8, 0); }},
        // PAD_UnpadBytes
        {"unpad-bytes: null input", TQV_E_NULL_POINTER, 16, false,
         [=](Guarded& o) { return PAD_UnpadBytes(o.bytes(), 16, kNoBytes, n, 8, 0); }},
        {"unpad-bytes: null output", TQV_E_NULL_POINTER, 0, false,
         [=](Guarded&) { return PAD_UnpadBytes(nullptr, 16, d, n, 8, 0); }},
        {"unpad-bytes: negative length", TQV_E_BAD_LENGTH, 16, false,
         [=](Guarded& o) { return PAD_UnpadBytes(o.bytes(), 16, d, -8, 8, 0); }},
        {"unpad-bytes: negative capacity", TQV_E_BAD_LENGTH, 16, false,
         [=](Guarded& o) { return PAD_UnpadBytes(o.bytes(), -1, d, n, 8, 0); }},
        {"unpad-bytes: block length 0", TQV_E_BAD_BLOCK_LENGTH, 16, false,
         [=](Guarded& o) { return PAD_UnpadBytes(o.bytes(), 16, d, n, 0, 0); }},
        {"unpad-bytes: block length 256", TQV_E_BAD_BLOCK_LENGTH, 16, false,
         [=](Guarded& o) { return PAD_UnpadBytes(o.bytes(), 16, d, n, 256, 0); }},
        {"unpad-bytes: options", TQV_E_BAD_OPTION, 16, false,
         [=](Guarded& o) { return PAD_UnpadBytes(o.bytes(), 16, d, n, 8, -1); }},
        {"unpad-bytes: partial block", TQV_E_PARTIAL_BLOCK, 16, false,
         [=](Guarded& o) { return PAD_UnpadBytes(o.bytes(), 16, d, 12, 8, 0); }},
        {"unpad-bytes: capacity one short", TQV_E_BUFFER_TOO_SHORT, 11, false,
         [=](Guarded& o) { return PAD_UnpadBytes(o.bytes(), 11, d, n, 8, 0); }},
        // PAD_HexBlock
        {"pad-hex: null input", TQV_E_NULL_POINTER, 48, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), 48, kNoText, 8, 0); }},
        {"pad-hex: null output", TQV_E_NULL_POINTER, 0, true,
         [=](Guarded&) { return PAD_HexBlock(nullptr, 48, h, 8, 0); }},
        {"pad-hex: negative capacity", TQV_E_BAD_LENGTH, 48, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), -1, h, 8, 0); }},
        {"pad-hex: odd digits", TQV_E_BAD_HEX, 48, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), 48, "ABC", 8, 0); }},
        {"pad-hex: non-hex digit", TQV_E_BAD_HEX, 48, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), 48, "ABCX", 8, 0); }},
        {"pad-hex: non-hex digit, sizing", TQV_E_BAD_HEX, 0, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), 0, "-1", 8, 0); }},
        {"pad-hex: block length 256", TQV_E_BAD_BLOCK_LENGTH, 48, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), 48, h, 256, 0); }},
        {"pad-hex: block length 0", TQV_E_BAD_BLOCK_LENGTH, 48, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), 48, h, 0, 0); }},
        {"pad-hex: options", TQV_E_BAD_OPTION, 48, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), 48, h, 8, 2); }},
        {"pad-hex: capacity one short", TQV_E_BUFFER_TOO_SHORT, 47, true,
         [=](Guarded& o) { return PAD_HexBlock(o.text(), 47, h, 8, 0); }},
        // PAD_UnpadHex
        {"unpad-hex: null input", TQV_E_NULL_POINTER, 32, true,
         [=](Guarded& o) { return PAD_UnpadHex(o.text(), 32, kNoText, 8, 0); }},
        {"unpad-hex: null output", TQV_E_NULL_POINTER, 0, true,
         [=](Guarded&) { return PAD_UnpadHex(nullptr, 32, h, 8, 0); }},
        {"unpad-hex: negative capacity", TQV_E_BAD_LENGTH, 32, true,
         [=](Guarded& o) { return PAD_UnpadHex(o.text(), -1, h, 8, 0); }},
        {"unpad-hex: odd digits", TQV_E_BAD_HEX, 32, true,
         [=](Guarded& o) { return PAD_UnpadHex(o.text(), 32, "0808080808080808080", 8, 0); }},
        {"unpad-hex: non-hex digit", TQV_E_BAD_HEX, 32, true,
         [=](Guarded& o) { return PAD_UnpadHex(o.text(), 32, "0808080808080g08", 8, 0); }},
        {"unpad-hex: partial block", TQV_E_PARTIAL_BLOCK, 32, true,
         [=](Guarded& o) { return PAD_UnpadHex(o.text(), 32, "080808080808080808", 8, 0); }},
        {"unpad-hex: block length -1", TQV_E_BAD_BLOCK_LENGTH, 32, true,
         [=](Guarded& o) { return PAD_UnpadHex(o.text(), 32, h, -1, 0); }},
        {"unpad-hex: options", TQV_E_BAD_OPTION, 32, true,
         [=](Guarded& o) { return PAD_UnpadHex(o.text(), 32, h, 8, 1); }},
        {"unpad-hex: capacity one short", TQV_E_BUFFER_TOO_SHORT, 23, true,
         [=](Guarded& o) { return PAD_UnpadHex(o.text(), 23, h, 8, 0); }},
        // TDEA_BytesMode
        {"tdea-bytes: null output", TQV_E_NULL_POINTER, 0, false,
         [=](Guarded&) { return TDEA_BytesMode(nullptr, d, n, kKey.data(), TQV_ENCRYPT, "CBC", kIv.data()); }},
        {"tdea-bytes: null input", TQV_E_NULL_POINTER, 16, false,
         [=](Guarded& o) {
             return TDEA_BytesMode(o.bytes(), kNoBytes, n, kKey.data(), TQV_ENCRYPT, "CBC", kIv.data());
         }},
        {"tdea-bytes: null key", TQV_E_NULL_POINTER, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, n, kNoBytes, TQV_ENCRYPT, "CBC", kIv.data()); }},
        {"tdea-bytes: null mode", TQV_E_NULL_POINTER, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, n, kKey.data(), TQV_ENCRYPT, kNoText, kIv.data()); }},
        {"tdea-bytes: null IV in CBC", TQV_E_NULL_POINTER, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, n, kKey.data(), TQV_DECRYPT, "cbc", kNoBytes); }},
        {"tdea-bytes: negative length", TQV_E_BAD_LENGTH, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, -8, kKey.data(), TQV_ENCRYPT, "CBC", kIv.data()); }},
        {"tdea-bytes: partial block", TQV_E_PARTIAL_BLOCK, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, 12, kKey.data(), TQV_ENCRYPT, "CBC", kIv.data()); }},
        {"tdea-bytes: mode CTR", TQV_E_BAD_MODE, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, n, kKey.data(), TQV_ENCRYPT, "CTR", kIv.data()); }},
        {"tdea-bytes: mode empty", TQV_E_BAD_MODE, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, n, kKey.data(), TQV_ENCRYPT, "", kIv.data()); }},
        {"tdea-bytes: mode CBCX", TQV_E_BAD_MODE, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, n, kKey.data(), TQV_ENCRYPT, "CBCX", kIv.data()); }},
        {"tdea-bytes: mode EC", TQV_E_BAD_MODE, 16, false,
         [=](Guarded& o) { return TDEA_BytesMode(o.bytes(), d, n, kKey.data(), TQV_ENCRYPT, "EC", kIv.data()); }},
        // TDEA_HexMode
        {"tdea-hex: null output", TQV_E_NULL_POINTER, 0, true,
         [=](Guarded&) { return TDEA_HexMode(nullptr, h, k, TQV_ENCRYPT, "CBC", iv); }},
        {"tdea-hex: null input", TQV_E_NULL_POINTER, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), kNoText, k, TQV_ENCRYPT, "CBC", iv); }},
        {"tdea-hex: null key", TQV_E_NULL_POINTER, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, kNoText, TQV_ENCRYPT, "CBC", iv); }},
        {"tdea-hex: null mode", TQV_E_NULL_POINTER, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, k, TQV_ENCRYPT, kNoText, iv); }},
        {"tdea-hex: null IV in CBC", TQV_E_NULL_POINTER, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, k, TQV_ENCRYPT, "Cbc", kNoText); }},
        {"tdea-hex: mode OFB", TQV_E_BAD_MODE, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, k, TQV_ENCRYPT, "OFB", iv); }},
        {"tdea-hex: odd input", TQV_E_BAD_HEX, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), "0011223344556677889", k, TQV_ENCRYPT, "CBC", iv); }},
        {"tdea-hex: non-hex input", TQV_E_BAD_HEX, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), "00112233445566zz", k, TQV_ENCRYPT, "CBC", iv); }},
        {"tdea-hex: partial block", TQV_E_PARTIAL_BLOCK, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), "001122334455667788", k, TQV_ENCRYPT, "CBC", iv); }},
        {"tdea-hex: key 46 digits", TQV_E_BAD_KEY, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, key46.c_str(), TQV_ENCRYPT, "CBC", iv); }},
        {"tdea-hex: key 50 digits", TQV_E_BAD_KEY, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, key50.c_str(), TQV_ENCRYPT, "CBC", iv); }},
        {"tdea-hex: key with a non-hex digit", TQV_E_BAD_KEY, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, keyWithX.c_str(), TQV_ENCRYPT, "ECB", nullptr); }},
        {"tdea-hex: IV 14 digits", TQV_E_BAD_IV, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, k, TQV_ENCRYPT, "CBC", iv14.c_str()); }},
        {"tdea-hex: IV 18 digits", TQV_E_BAD_IV, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, k, TQV_DECRYPT, "CBC", iv18.c_str()); }},
        {"tdea-hex: IV with a non-hex digit", TQV_E_BAD_IV, 32, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, k, TQV_ENCRYPT, "CBC", ivWithDot.c_str()); }},
        {"tdea-hex: output text one short", TQV_E_BUFFER_TOO_SHORT, 31, true,
         [=](Guarded& o) { return TDEA_HexMode(o.text(), h, k, TQV_ENCRYPT, "CBC", iv); }},
    };
}

// Whether the library refuses the call only after reading a hex text's
// digits, which each instruction-set path's kernels measure and decode in
// their own way. Every other refusal comes from the checks of the arguments
// themselves, before any kernel runs, on every path alike.
bool refused_by_a_kernel(const BadCall& c) {
    const std::string name = c.name;
    const bool readsHex = name.rfind("bytes-from-hex:", 0) == 0 || name.rfind("pad-hex:", 0) == 0 ||
                          name.rfind("unpad-hex:", 0) == 0 || name.rfind("tdea-hex:", 0) == 0;
    switch (c.expected) {
    case TQV_E_BAD_HEX:
    case TQV_E_PARTIAL_BLOCK:
    case TQV_E_BUFFER_TOO_SHORT:
    case TQV_E_BAD_KEY:
    case TQV_E_BAD_IV: return readsHex;
    default: return false;
    }
}

void expect_each_refused(bool byAKernel) {
    int checked = 0;
    for (const auto& c : bad_calls()) {
        if (refused_by_a_kernel(c) != byAKernel) continue;
        SCOPED_TRACE(c.name);
        Guarded out = c.text ? blank_text(c.outputSize) : Guarded(c.outputSize, '\0');
        EXPECT_EQ(c.expected, c.call(out));
        EXPECT_TRUE(out.untouched());
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

// Run once (tests/tqvelmora/CMakeLists.txt): no kernel is reached.
TEST(ArgumentChecks, EachIsRefusedWithItsCodeAndNothingWritten) { expect_each_refused(false); }

// On every path: the hex texts refused by what they hold.
TEST(BadArguments, EachBadTextIsRefusedWithItsCodeAndNothingWritten) { expect_each_refused(true); }

// Sizing calls with a one-byte scratch value or an empty text read nothing
// through the output pointer and write nothing.
TEST(BadArguments, SizingCallsLeaveTheScratchAlone) {
    std::uint8_t scratch = 0x77;
    EXPECT_EQ(16, CNV_BytesFromHexStr(&scratch, 0, kDataHex.c_str()));
    EXPECT_EQ(24, PAD_BytesBlock(&scratch, 0, kData.data(), 16, 8, 0));
    EXPECT_EQ(0x77, scratch);
    char empty[1] = "";
    EXPECT_EQ(48, PAD_HexBlock(empty, 0, kDataHex.c_str(), 8, 0));
    EXPECT_EQ('\0', empty[0]);
    EXPECT_EQ(32, CNV_HexStrFromBytes(nullptr, 0, kData.data(), 16));
    // The largest lengths whose results still fit.
    EXPECT_EQ(INT32_MAX - 1, CNV_HexStrFromBytes(nullptr, 0, kData.data(), INT32_MAX / 2));
    EXPECT_EQ(INT32_MAX - 7, PAD_BytesBlock(&scratch, 0, kData.data(), INT32_MAX - 8, 8, 0));
    EXPECT_EQ(TQV_E_BAD_LENGTH, PAD_BytesBlock(&scratch, 0, kData.data(), INT32_MAX, 1, 0));
}

// Run once, as the mode is read before any kernel runs.
TEST(ArgumentChecks, LetterCaseOfTheModeDoesNotMatter) {
    for (const char* cbc : {"CBC", "cbc", "Cbc", "cBC"})
        EXPECT_EQ(tdea_bytes(kData, kKey, true, "CBC", kIv), tdea_bytes(kData, kKey, true, cbc, kIv)) << cbc;
    for (const char* ecb : {"ECB", "ecb", "Ecb", "eCb"})
        EXPECT_EQ(tdea_bytes(kData, kKey, false, "ECB", {}), tdea_bytes(kData, kKey, false, ecb, {})) << ecb;
    EXPECT_NE(tdea_bytes(kData, kKey, true, "CBC", kIv), tdea_bytes(kData, kKey, true, "ECB", {}));
}

// ECB takes no IV: a null or odd one is ignored, in both operations.
TEST(ArgumentChecks, EcbIgnoresTheIv) {
    const Bytes want = tdea_bytes(kData, kKey, true, "ECB", {});
    Bytes out(kData.size());
    EXPECT_EQ(TQV_OK, TDEA_BytesMode(out.data(), kData.data(), 16, kKey.data(), TQV_ENCRYPT, "ECB", kIv.data()));
    EXPECT_EQ(want, out);
    std::string text(32, ' ');
    EXPECT_EQ(TQV_OK, TDEA_HexMode(text.data(), kDataHex.c_str(), kKeyHex.c_str(), TQV_ENCRYPT, "ECB", "not hex"));
    EXPECT_EQ(to_hex(want), text);
}

// Any non-zero direction encrypts; empty data is a valid message.
TEST(Modes, DirectionAndEmptyData) {
    const Bytes want = tdea_bytes(kData, kKey, true, "CBC", kIv);
    Bytes out(kData.size());
    EXPECT_EQ(TQV_OK, TDEA_BytesMode(out.data(), kData.data(), 16, kKey.data(), 1, "CBC", kIv.data()));
    EXPECT_EQ(want, out);
    Guarded none(0, '\0');
    EXPECT_EQ(TQV_OK, TDEA_BytesMode(none.bytes(), kData.data(), 0, kKey.data(), TQV_ENCRYPT, "CBC", kIv.data()));
    EXPECT_TRUE(none.untouched());
    Guarded text = blank_text(0);
    EXPECT_EQ(TQV_OK, TDEA_HexMode(text.text(), "", kKeyHex.c_str(), TQV_DECRYPT, "CBC", kIvHex.c_str()));
    EXPECT_TRUE(text.untouched());
}

// A longer output text is fine: exactly the input's length is written.
TEST(Modes, HexModeWritesExactlyTheInputLength) {
    Guarded text = blank_text(40);
    EXPECT_EQ(TQV_OK, TDEA_HexMode(text.text(), kDataHex.c_str(), kKeyHex.c_str(), TQV_ENCRYPT, "CBC", kIvHex.c_str()));
    EXPECT_EQ(to_hex(tdea_bytes(kData, kKey, true, "CBC", kIv)) + std::string(8, ' '), text.contents());
    EXPECT_TRUE(text.guard_intact());
}

} // namespace
} // namespace tqvtest
