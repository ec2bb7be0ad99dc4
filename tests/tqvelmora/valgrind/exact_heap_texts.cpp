// The hex operations on texts that fill their memory exactly, for memcheck
// with its default options: ctest runs this program under valgrind on the
// portable and AVX2 paths (valgrind cannot run AVX-512), the conversions
// and the padding apart from TDEA_HexMode (CMakeLists.txt says why). Every
// text length from 0 to 300 characters starts at every address modulo 128,
// the AVX2 block, in a window of memory that memcheck sees as unaddressable
// all round, as it sees the ends of a heap block; texts from strdup, and
// texts at odd offsets after uninitialised bytes of their malloc block, run
// too.
// A read outside a text or an output, or a branch on a byte before a text
// or after its terminator, is a memcheck error and fails the run. The
// results are checked as well, so the program also runs alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <valgrind/memcheck.h>

#include "CpuPathChoice.h"
#include "tqVelmora.h"

namespace {

constexpr std::size_t kMaxChars = 300;
constexpr std::size_t kResidues = 128; // the AVX2 scan's aligned block
constexpr int32_t kPadBlock = 8;

int failures = 0;

void fail(const char* what, std::size_t length, std::size_t residue, long got, long want) {
    if (++failures <= 20)
        std::fprintf(stderr, "%s: %zu characters at %zu: got %ld, want %ld\n", what, length, residue, got, want);
}

void expect(const char* what, std::size_t length, std::size_t residue, long got, long want) {
    if (got != want) fail(what, length, residue, got, want);
}

// Windows of a static arena, each far from the others; outside what a
// window currently holds, memcheck sees the arena as unaddressable.
class Arena {
public:
    static constexpr std::size_t kWindow = 4096;
    static constexpr std::size_t kWindows = 6;

    Arena() { VALGRIND_MAKE_MEM_NOACCESS(bytes_, sizeof bytes_); }

    // n uninitialised bytes at `residue` past a 256-byte boundary of window
    // w, the only addressable bytes there.
    char* hold(std::size_t w, std::size_t residue, std::size_t n) {
        char* p = bytes_ + w * kWindow + kWindow / 2 + residue;
        VALGRIND_MAKE_MEM_NOACCESS(bytes_ + w * kWindow, kWindow);
        VALGRIND_MAKE_MEM_UNDEFINED(p, n);
        return p;
    }
    char* copy(std::size_t w, std::size_t residue, const void* from, std::size_t n) {
        char* p = hold(w, residue, n);
        if (n != 0) std::memcpy(p, from, n);
        return p;
    }
    char* text(std::size_t w, std::size_t residue, const std::string& s) {
        return copy(w, residue, s.c_str(), s.size() + 1);
    }

private:
    alignas(256) char bytes_[kWindow * kWindows];
};

Arena arena;

int nibble(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a') c = static_cast<char>(c - 32);
    return s;
}

// Hex digits of both cases, different for each length.
std::string hex_text(std::size_t length) {
    static const char digits[] = "0123456789abcdefABCDEF";
    std::string s(length, '0');
    for (std::size_t i = 0; i < length; ++i) s[i] = digits[(i * 7 + length) % 22];
    return s;
}

// The sizing and filling decodes of a text held at `text`.
void decode_calls(const char* text, const std::string& s, std::size_t residue, bool good) {
    const std::size_t length = s.size(), n = length / 2;
    const long want = good ? static_cast<long>(n) : TQV_E_BAD_HEX;
    expect("BytesFromHexStr sizing", length, residue, CNV_BytesFromHexStr(nullptr, 0, text), want);
    if (n == 0) return;
    auto* out = reinterpret_cast<std::uint8_t*>(arena.hold(1, residue, n));
    expect("BytesFromHexStr", length, residue, CNV_BytesFromHexStr(out, static_cast<int32_t>(n), text), want);
    if (good)
        for (std::size_t i = 0; i < n; ++i)
            expect("decoded byte", length, residue, out[i], nibble(s[2 * i]) * 16 + nibble(s[2 * i + 1]));
    if (n < 2) return;
    // A text both bad and too long may get either verdict.
    const long shortResult = CNV_BytesFromHexStr(out, static_cast<int32_t>(n - 1), text);
    if (!good && shortResult == TQV_E_BAD_HEX) return;
    expect("BytesFromHexStr short", length, residue, shortResult, TQV_E_BUFFER_TOO_SHORT);
}

// Decoding, encoding, padding and unpadding of the text `s` of hex digits
// placed at `residue`.
void codec_calls(const std::string& s, std::size_t residue) {
    const std::size_t length = s.size(), n = length / 2;
    const char* text = arena.text(0, residue, s);
    decode_calls(text, s, residue, length % 2 == 0);
    if (length % 2 != 0) return;

    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(nibble(s[2 * i]) * 16 + nibble(s[2 * i + 1]));
    const auto* in = reinterpret_cast<const std::uint8_t*>(arena.copy(2, residue, bytes.data(), n));
    char* hex = arena.hold(3, residue, length);
    const auto chars = static_cast<int32_t>(length);
    expect("HexStrFromBytes", length, residue, CNV_HexStrFromBytes(hex, chars, in, static_cast<int32_t>(n)), chars);
    expect("HexStrFromBytes text", length, residue, std::string(hex, length) == upper(s), 1);

    const int32_t padded = PAD_HexBlock(nullptr, 0, text, kPadBlock, 0);
    expect("PAD_HexBlock sizing", length, residue, padded, static_cast<long>((n / kPadBlock + 1) * kPadBlock * 2));
    if (padded <= 0) return;
    std::string paddedText(static_cast<std::size_t>(padded), '\0');
    char* pad = arena.hold(3, residue, paddedText.size());
    expect("PAD_HexBlock", length, residue, PAD_HexBlock(pad, padded, text, kPadBlock, 0), padded);
    paddedText.assign(pad, paddedText.size());
    const char* padHeld = arena.text(2, residue, paddedText);
    char* unpadded = arena.hold(3, residue, length);
    expect("PAD_UnpadHex", length, residue, PAD_UnpadHex(unpadded, chars, padHeld, kPadBlock, 0), chars);
    expect("PAD_UnpadHex text", length, residue, std::string(unpadded, length) == upper(s), 1);
}

// Both modes of Triple-DES both ways, in place in a copy of the text; the
// key and the IV in windows of their own, at other places in their blocks.
void cipher_calls(const std::string& s, std::size_t residue) {
    const std::size_t length = s.size();
    if (length % 16 != 0) return;
    const char* key = arena.text(4, (residue * 37 + 5) % kResidues, "0123456789abcdefFEDCBA9876543210f0e1d2c3b4a59687");
    const char* iv = arena.text(5, (residue * 11 + 3) % kResidues, "a1B2c3D4e5F60718");
    for (const char* mode : {"CBC", "ECB"}) {
        char* data = arena.text(3, residue, s);
        expect("TDEA_HexMode encrypt", length, residue, TDEA_HexMode(data, data, key, TQV_ENCRYPT, mode, iv), TQV_OK);
        expect("TDEA_HexMode decrypt", length, residue, TDEA_HexMode(data, data, key, TQV_DECRYPT, mode, iv), TQV_OK);
        expect("TDEA_HexMode round trip", length, residue, std::string(data, length) == upper(s), 1);
    }
}

// Texts as a developer's program has them: strdup'd, and after `offset`
// uninitialised bytes of a malloc block that ends with the terminator.
void heap_calls(const std::string& s, bool good) {
    char* copy = strdup(s.c_str());
    decode_calls(copy, s, 0, good);
    std::free(copy);
    for (std::size_t offset = 1; offset < 16; offset += 2) {
        char* block = static_cast<char*>(std::malloc(offset + s.size() + 1));
        std::memcpy(block + offset, s.c_str(), s.size() + 1);
        decode_calls(block + offset, s, offset, good);
        std::free(block);
    }
}

} // namespace

// Arguments: the path, and "codec" or "cipher" for only the conversions
// and padding or only TDEA_HexMode (both by default).
int main(int argc, char** argv) {
    using namespace kestrune::testing;
    if (const int status = StatusUnlessTaken(TakeCpuPath(argc > 1 ? argv[1] : std::getenv("TQV_TEST_CPU_PATH"))))
        return status;
    const std::string part = argc > 2 ? argv[2] : "";
    const bool codec = part != "cipher", cipher = part != "codec";
    for (std::size_t length = 0; length <= kMaxChars; ++length) {
        const std::string s = hex_text(length);
        // A character that is no hex digit, at a place that moves with the
        // length.
        std::string bad = s;
        if (length != 0) bad[length * 3 / 4] = 'g';
        for (std::size_t residue = 0; residue < kResidues; ++residue) {
            if (cipher) cipher_calls(s, residue);
            if (!codec) continue;
            codec_calls(s, residue);
            if (length != 0) decode_calls(arena.text(0, residue, bad), bad, residue, false);
        }
        if (!codec) continue;
        heap_calls(s, length % 2 == 0);
        if (length != 0) heap_calls(bad, false);
    }
    std::printf("%s\n", failures == 0 ? "all results right" : "wrong results");
    return failures == 0 ? 0 : 1;
}
