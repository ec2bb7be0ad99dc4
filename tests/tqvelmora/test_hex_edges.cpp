// Hex at the edges of the vector kernels, on whichever instruction-set path
// the run takes: every length from 0 to a few hundred bytes at every
// alignment around the widest register, a bad digit at every position of a
// long text, texts longer than the output, both letter cases, and texts and
// outputs that end (or begin) at a page that cannot be read, so that any
// read or write past them faults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/mman.h>
#  include <unistd.h>
#endif

#include "DefaultSettings.h"
#include "lib_calls.h"

namespace tqvtest {
namespace {

constexpr std::size_t kMaxBytes = 300; // well past two 128-character blocks
constexpr std::size_t kAlign = 64;     // the widest register

Bytes sample_bytes(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 167 + n);
    return b;
}

// Mixed case: every third digit in lower case.
std::string mixed_case(std::string hex) {
    for (std::size_t i = 0; i < hex.size(); i += 3)
        if (hex[i] >= 'A') hex[i] = static_cast<char>(hex[i] + 32);
    return hex;
}

// Storage of `size` bytes at any offset below 64 from a 64-byte boundary.
class AlignedBuffer {
public:
    explicit AlignedBuffer(std::size_t size) : storage_(size + 2 * kAlign) {}
    char* at(std::size_t offset) {
        const auto base = reinterpret_cast<std::uintptr_t>(storage_.data());
        return reinterpret_cast<char*>((base + kAlign - 1) / kAlign * kAlign) + offset;
    }

private:
    std::vector<char> storage_;
};

TEST(HexEdges, EveryLengthAtEveryAlignment) {
    AlignedBuffer textBuffer(2 * (kMaxBytes + 8) + 1), bytesBuffer(kMaxBytes + 1);
    for (std::size_t n = 0; n <= kMaxBytes; ++n) {
        const Bytes data = sample_bytes(n);
        const std::string upper = to_hex(data), mixed = mixed_case(upper);
        for (std::size_t offset = 0; offset < kAlign; ++offset) {
            SCOPED_TRACE(::testing::Message() << n << " bytes at offset " << offset);
            const auto length = static_cast<int32_t>(n);
            // Encoding into a text of blanks followed by a sentinel.
            char* text = textBuffer.at(offset);
            std::memset(text, ' ', 2 * n);
            text[2 * n] = '#';
            std::uint8_t* in = reinterpret_cast<std::uint8_t*>(bytesBuffer.at(offset));
            if (n != 0) std::memcpy(in, data.data(), n);
            ASSERT_EQ(2 * length, CNV_HexStrFromBytes(text, 2 * length, in, length));
            ASSERT_EQ(upper, std::string(text, 2 * n));
            ASSERT_EQ('#', text[2 * n]);

            // Decoding a mixed-case text into bytes followed by a sentinel.
            std::memcpy(text, mixed.c_str(), 2 * n + 1);
            std::uint8_t* out = in;
            std::memset(out, 0xA5, n + 1);
            ASSERT_EQ(length, CNV_BytesFromHexStr(out, 0, text));
            ASSERT_EQ(length, CNV_BytesFromHexStr(out, length, text));
            ASSERT_EQ(data, Bytes(out, out + n));
            ASSERT_EQ(0xA5, out[n]);

            // The other operations that read hex: padding gives upper case,
            // unpadding (in place) takes it off again.
            std::string padded(2 * (n + 8 - n % 8), ' ');
            ASSERT_EQ(static_cast<int32_t>(padded.size()),
                      PAD_HexBlock(padded.data(), static_cast<int32_t>(padded.size()), text, 8, 0));
            ASSERT_EQ(upper, padded.substr(0, 2 * n));
            const std::string lowerPadded = to_lower(padded);
            std::memcpy(text, lowerPadded.c_str(), lowerPadded.size() + 1);
            ASSERT_EQ(2 * length, PAD_UnpadHex(text, static_cast<int32_t>(lowerPadded.size()), text, 8, 0));
            ASSERT_EQ(upper, std::string(text, 2 * n));
        }
    }
}

// The characters next to the digits and letters, and those with the top bit.
const int kBadCharacters[] = {' ', '/', ':', '@', 'G', '`', 'g', 0x7f, 0x80, 0xb0, 0xc1, 0xe6, 0xff, 0x10, 0x01};

// True if every byte of `bytes` is zero or still `fill`: no byte decoded from
// a refused text is left behind.
bool no_decoded_byte_left(const std::uint8_t* bytes, std::size_t n, std::uint8_t fill) {
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != 0 && bytes[i] != fill) return false;
    return true;
}

constexpr std::uint8_t kFill = 0xA5;

// Decoding checks as it writes: a refused text leaves zeros where it wrote,
// nothing past the bytes it would have written changes, and the same buffer
// then takes a good decode.
TEST(HexEdges, ABadDigitAnywhereInALongTextLeavesNoDecodedByte) {
    const Bytes data = sample_bytes(kMaxBytes);
    const std::string good = mixed_case(to_hex(data));
    const std::string key = kestrune::defaults::kTestKeyHex;
    constexpr std::size_t kSpare = 16; // capacity beyond the text's bytes
    for (std::size_t pos = 0; pos < good.size(); ++pos) {
        for (int c : kBadCharacters) {
            SCOPED_TRACE(::testing::Message() << "character " << c << " at " << pos);
            std::string bad = good;
            bad[pos] = static_cast<char>(c);
            Guarded out(kMaxBytes + kSpare, static_cast<char>(kFill));
            ASSERT_EQ(TQV_E_BAD_HEX, CNV_BytesFromHexStr(out.bytes(), 0, bad.c_str()));
            ASSERT_TRUE(out.untouched());
            ASSERT_EQ(TQV_E_BAD_HEX, CNV_BytesFromHexStr(out.bytes(), kMaxBytes + kSpare, bad.c_str()));
            ASSERT_TRUE(no_decoded_byte_left(out.bytes(), kMaxBytes, kFill));
            ASSERT_EQ(std::string(kSpare, static_cast<char>(kFill)), out.contents().substr(kMaxBytes));
            ASSERT_TRUE(out.guard_intact());
            ASSERT_EQ(static_cast<int32_t>(kMaxBytes),
                      CNV_BytesFromHexStr(out.bytes(), kMaxBytes + kSpare, good.c_str()));
            ASSERT_EQ(data, Bytes(out.bytes(), out.bytes() + kMaxBytes));
            if (static_cast<std::size_t>(c) % 5 == pos % 5) { // a sample for the others
                Guarded text = blank_text(good.size() + 16);
                const auto capacity = static_cast<int32_t>(good.size() + 16);
                EXPECT_EQ(TQV_E_BAD_HEX, PAD_HexBlock(text.text(), capacity, bad.c_str(), 8, 0));
                EXPECT_EQ(TQV_E_BAD_HEX, PAD_UnpadHex(text.text(), capacity, bad.c_str(), 4, 0));
                EXPECT_EQ(TQV_E_BAD_HEX,
                          TDEA_HexMode(text.text(), bad.c_str(), key.c_str(), TQV_DECRYPT, "ECB", nullptr));
                EXPECT_TRUE(text.untouched());
            }
        }
    }
}

// Memory of whole pages: `usable` readable and writable ones with a page
// that cannot be touched on either side.
class GuardedPages {
public:
    explicit GuardedPages(std::size_t usable) {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        size_ = (usable + 2) * page_;
        base_ = static_cast<char*>(VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_ != nullptr) {
            VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
            VirtualProtect(base_ + size_ - page_, page_, PAGE_NOACCESS, &old);
        }
#else
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        size_ = (usable + 2) * page_;
        void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
        if (base_ != nullptr) {
            mprotect(base_, page_, PROT_NONE);
            mprotect(base_ + size_ - page_, page_, PROT_NONE);
        }
#endif
    }
    ~GuardedPages() {
#if defined(_WIN32)
        if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
#else
        if (base_ != nullptr) munmap(base_, size_);
#endif
    }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;

    bool ok() const { return base_ != nullptr; }
    char* first() { return base_ + page_; }       // just after the guard before
    char* end() { return base_ + size_ - page_; } // the guard after starts here

private:
    std::size_t page_ = 0, size_ = 0;
    char* base_ = nullptr;
};

// Copies `text` and its terminator so that the terminator is the last byte
// before the guard page.
const char* ending_at_guard(GuardedPages& pages, const std::string& text) {
    char* at = pages.end() - text.size() - 1;
    std::memcpy(at, text.c_str(), text.size() + 1);
    return at;
}

TEST(HexEdges, NothingIsReadOrWrittenPastATextNextToAGuardPage) {
    GuardedPages inputs(1), key(1), iv(1), outputs(1);
    ASSERT_TRUE(inputs.ok() && key.ok() && iv.ok() && outputs.ok());
    const char* keyHex = ending_at_guard(key, "3a7c19e05b62d48f9e1a0c35b7d2846e5f09a1c3e82b7d64");
    const char* ivHex = ending_at_guard(iv, "5B2E7A1D0C9F4E38");
    for (std::size_t n = 0; n <= kMaxBytes; ++n) {
        SCOPED_TRACE(::testing::Message() << n << " bytes");
        const Bytes data = sample_bytes(n);
        const std::string hex = mixed_case(to_hex(data));
        const auto length = static_cast<int32_t>(n);
        const char* text = ending_at_guard(inputs, hex);

        // Decoding into exactly n bytes before a guard page.
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(outputs.end() - n);
        ASSERT_EQ(length, CNV_BytesFromHexStr(bytes, 0, text));
        ASSERT_EQ(length, CNV_BytesFromHexStr(bytes, length, text));
        ASSERT_EQ(data, Bytes(bytes, bytes + n));

        // Encoding the bytes, which now end at a guard page, into exactly
        // 2n characters before another.
        if (n != 0) std::memcpy(inputs.end() - n, data.data(), n);
        char* digits = outputs.end() - 2 * n;
        ASSERT_EQ(2 * length, CNV_HexStrFromBytes(digits, 2 * length,
                                                  reinterpret_cast<const std::uint8_t*>(inputs.end() - n), length));
        ASSERT_EQ(to_hex(data), std::string(digits, 2 * n));

        // Padding, unpadding (in place) and Triple-DES (in place) on texts
        // that end at the guard page; the key and IV end at theirs.
        text = ending_at_guard(inputs, hex);
        ASSERT_EQ(2 * (length + 8 - length % 8), PAD_HexBlock(nullptr, 0, text, 8, 0));
        if (n % 8 == 0) {
            const std::string padded = hex + "0808080808080808";
            char* inPlace = const_cast<char*>(ending_at_guard(inputs, padded));
            ASSERT_EQ(2 * length, PAD_UnpadHex(inPlace, static_cast<int32_t>(padded.size()), inPlace, 8, 0));
            ASSERT_EQ(to_hex(data), std::string(inPlace, 2 * n));

            char* cipher = const_cast<char*>(ending_at_guard(inputs, hex));
            ASSERT_EQ(TQV_OK, TDEA_HexMode(cipher, cipher, keyHex, TQV_ENCRYPT, "CBC", ivHex));
            ASSERT_EQ(TQV_OK, TDEA_HexMode(cipher, cipher, keyHex, TQV_DECRYPT, "CBC", ivHex));
            ASSERT_EQ(to_hex(data), std::string(cipher, 2 * n));
        }

        // A text that starts right after a guard page.
        char* start = inputs.first();
        std::memcpy(start, hex.c_str(), hex.size() + 1);
        ASSERT_EQ(length, CNV_BytesFromHexStr(bytes, length, start));
        ASSERT_EQ(data, Bytes(bytes, bytes + n));
    }
}

// A text longer than the capacity, by one digit pair, by one digit or by
// far, at every alignment, into an output that ends at a guard page: the
// decode stops without writing past the capacity and leaves no decoded byte.
TEST(HexEdges, ATextLongerThanTheCapacityLeavesNoDecodedByte) {
    GuardedPages inputs(2), outputs(1);
    ASSERT_TRUE(inputs.ok() && outputs.ok());
    const Bytes data = sample_bytes(2 * kMaxBytes);
    const std::string hex = mixed_case(to_hex(data));
    struct Case {
        const char* what;
        std::size_t extraDigits;
        int32_t expected; // 0: either code
    };
    const Case cases[] = {
        {"one digit pair more", 2, TQV_E_BUFFER_TOO_SHORT},
        {"one digit more", 1, 0},
        {"far longer", 2 * kMaxBytes, TQV_E_BUFFER_TOO_SHORT},
    };
    for (std::size_t capacity = 1; capacity <= kMaxBytes; ++capacity) {
        for (const Case& c : cases) {
            const std::string text = hex.substr(0, 2 * capacity + c.extraDigits);
            for (std::size_t offset = 0; offset < kAlign; offset += capacity % 2 == 0 ? 1 : 7) {
                SCOPED_TRACE(::testing::Message() << c.what << ", capacity " << capacity << ", offset " << offset);
                char* at = inputs.first() + offset;
                std::memcpy(at, text.c_str(), text.size() + 1);
                std::uint8_t* out = reinterpret_cast<std::uint8_t*>(outputs.end() - capacity);
                std::memset(out, kFill, capacity);
                const int32_t result = CNV_BytesFromHexStr(out, static_cast<int32_t>(capacity), at);
                if (c.expected != 0)
                    ASSERT_EQ(c.expected, result);
                else
                    ASSERT_TRUE(result == TQV_E_BUFFER_TOO_SHORT || result == TQV_E_BAD_HEX) << result;
                ASSERT_TRUE(no_decoded_byte_left(out, capacity, kFill));
                // The same buffer then takes exactly its capacity.
                at[2 * capacity] = '\0';
                ASSERT_EQ(static_cast<int32_t>(capacity), CNV_BytesFromHexStr(out, static_cast<int32_t>(capacity), at));
                ASSERT_EQ(Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(capacity)),
                          Bytes(out, out + capacity));
            }
        }
    }
}

} // namespace
} // namespace tqvtest
