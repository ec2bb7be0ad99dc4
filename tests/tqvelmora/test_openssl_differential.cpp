// tqVelmora against OpenSSL's libcrypto as an independent implementation:
// many random keys, IVs and lengths (fixed seed), both modes and directions,
// byte and hex operations, separate buffers and in place; and PKCS #7
// padding against OpenSSL's own.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <vector>

#include "lib_calls.h"

namespace tqvtest {
namespace {

// One-shot EVP encryption or decryption; padding on or off.
Bytes evp_crypt(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt,
                bool padding) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    Bytes out(in.size() + 16);
    int len = 0, fin = 0;
    const bool ok = ctx &&
                    EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(),
                                      encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0) == 1 &&
                    EVP_CipherUpdate(ctx.get(), out.data(), &len, at(in), static_cast<int>(in.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), out.data() + len, &fin) == 1;
    if (!ok) ADD_FAILURE() << "OpenSSL refused the operation";
    out.resize(static_cast<std::size_t>(len + fin));
    return out;
}

TEST(OpenSslDifferential, RandomMessagesBothModesAndDirections) {
    std::mt19937_64 rng(0x7c19e05b62d48full);
    for (int trial = 0; trial < 400; ++trial) {
        const bool cbc = trial % 2 == 0;
        const bool encrypt = (trial / 2) % 2 == 0;
        const Bytes key = random_bytes(rng, 24);
        const Bytes iv = cbc ? random_bytes(rng, 8) : Bytes{};
        const Bytes data = random_bytes(rng, 8 * (rng() % 38)); // 0..296 bytes
        const char* mode = cbc ? "CBC" : "ECB";
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << mode << (encrypt ? " encrypt " : " decrypt ")
                                          << data.size() << " bytes");

        const Bytes want = evp_crypt(cbc ? EVP_des_ede3_cbc() : EVP_des_ede3_ecb(), key, iv, data, encrypt, false);
        EXPECT_EQ(want, tdea_bytes(data, key, encrypt, mode, iv));
        EXPECT_EQ(want, tdea_bytes_in_place(data, key, encrypt, mode, iv));
        EXPECT_EQ(to_hex(want), tdea_hex(to_hex(data), to_hex(key), encrypt, mode, to_hex(iv)));
        EXPECT_EQ(to_hex(want), tdea_hex_in_place(to_lower(to_hex(data)), to_hex(key), encrypt, mode, to_hex(iv)));
    }
}

// Messages long enough that the hex operation works through them in several
// pieces, each piece's last ciphertext block chaining into the next, and
// that the byte operation runs many interleaved groups with and without a
// lone last block.
TEST(OpenSslDifferential, LongMessagesAcrossPieces) {
    std::mt19937_64 rng(0x9e1a0c35b7d2846eull);
    for (std::size_t blocks : {63, 64, 65, 127, 128, 129, 200, 257}) {
        for (const bool cbc : {true, false}) {
            for (const bool encrypt : {true, false}) {
                const char* mode = cbc ? "CBC" : "ECB";
                SCOPED_TRACE(::testing::Message()
                             << mode << (encrypt ? " encrypt " : " decrypt ") << blocks << " blocks");
                const Bytes key = random_bytes(rng, 24);
                const Bytes iv = cbc ? random_bytes(rng, 8) : Bytes{};
                const Bytes data = random_bytes(rng, 8 * blocks);
                const Bytes want =
                    evp_crypt(cbc ? EVP_des_ede3_cbc() : EVP_des_ede3_ecb(), key, iv, data, encrypt, false);
                EXPECT_EQ(want, tdea_bytes(data, key, encrypt, mode, iv));
                EXPECT_EQ(want, tdea_bytes_in_place(data, key, encrypt, mode, iv));
                EXPECT_EQ(to_hex(want), tdea_hex(to_hex(data), to_hex(key), encrypt, mode, to_hex(iv)));
                EXPECT_EQ(to_hex(want), tdea_hex_in_place(to_hex(data), to_hex(key), encrypt, mode, to_hex(iv)));
            }
        }
    }
}

// The bitsliced modes work in batches of 64 blocks (portable), 256 (AVX2)
// and 512 (AVX-512, whose last batch runs on 256 blocks when it has no more),
// and leave inputs of fewer than 5 (portable) or 33 blocks to the serial
// kernels, which run up to four blocks interleaved, and on x86 from 3 or 5
// blocks to the lane kernel, in groups of eight and pairs of groups: lengths
// on each side of every batch edge, of every short last batch, and every
// length short inputs take and those just past them, whatever the path. CBC
// decryption chains from batch to batch; in place, each batch must read its
// ciphertext before it writes.
TEST(OpenSslDifferential, BitslicedModesAtBatchEdges) {
    std::mt19937_64 rng(0x3a7c19e05b62d48full);
    const Bytes key = random_bytes(rng, 24), iv = random_bytes(rng, 8);
    std::vector<std::size_t> lengths;
    for (std::size_t blocks = 1; blocks <= 35; ++blocks) lengths.push_back(blocks);
    for (std::size_t blocks : {63,  64,  65,  127, 128,  129,  255,  256,  257,  300,  511, 512,
                               513, 767, 768, 769, 1023, 1024, 1025, 1279, 1280, 1281, 2049})
        lengths.push_back(blocks);
    for (std::size_t blocks : lengths) {
        const Bytes data = random_bytes(rng, 8 * blocks);
        struct Case {
            const char* mode;
            bool encrypt;
            const EVP_CIPHER* cipher;
        };
        for (const Case& c : {Case{"ECB", true, EVP_des_ede3_ecb()}, Case{"ECB", false, EVP_des_ede3_ecb()},
                              Case{"CBC", false, EVP_des_ede3_cbc()}}) {
            SCOPED_TRACE(::testing::Message()
                         << c.mode << (c.encrypt ? " encrypt " : " decrypt ") << blocks << " blocks");
            const Bytes& chain = std::string(c.mode) == "CBC" ? iv : Bytes{};
            const Bytes want = evp_crypt(c.cipher, key, chain, data, c.encrypt, false);
            EXPECT_EQ(want, tdea_bytes(data, key, c.encrypt, c.mode, chain));
            EXPECT_EQ(want, tdea_bytes_in_place(data, key, c.encrypt, c.mode, chain));
        }
    }
}

// Pads with the library, encrypts, and compares with OpenSSL encrypting with
// its padding on; then undoes OpenSSL's output with the library.
TEST(OpenSslDifferential, Pkcs7PaddingMatchesOpenSslPadding) {
    std::mt19937_64 rng(0x5b2e7a1d0c9f4e38ull);
    for (std::size_t n = 0; n <= 300; n += 1 + rng() % 3) {
        SCOPED_TRACE(::testing::Message() << n << " bytes");
        const Bytes key = random_bytes(rng, 24), iv = random_bytes(rng, 8), data = random_bytes(rng, n);
        const Bytes want = evp_crypt(EVP_des_ede3_cbc(), key, iv, data, true, true);

        uint8_t scratch = 0;
        const int32_t padded = PAD_BytesBlock(&scratch, 0, at(data), static_cast<int32_t>(n), 8, 0);
        ASSERT_EQ(static_cast<int32_t>(want.size()), padded);
        Bytes buf(static_cast<std::size_t>(padded));
        ASSERT_EQ(padded, PAD_BytesBlock(buf.data(), padded, at(data), static_cast<int32_t>(n), 8, 0));
        EXPECT_EQ(want, tdea_bytes_in_place(buf, key, true, "CBC", iv));

        Bytes back = tdea_bytes(want, key, false, "CBC", iv);
        EXPECT_EQ(static_cast<int32_t>(n), PAD_UnpadBytes(back.data(), static_cast<int32_t>(back.size()), back.data(),
                                                          static_cast<int32_t>(back.size()), 8, 0));
        back.resize(n);
        EXPECT_EQ(data, back);

        // The same through the hex operations.
        const std::string hex = to_hex(data);
        char empty[1] = "";
        const int32_t paddedDigits = PAD_HexBlock(empty, 0, hex.c_str(), 8, 0);
        ASSERT_EQ(2 * padded, paddedDigits);
        std::string paddedHex(static_cast<std::size_t>(paddedDigits), ' ');
        ASSERT_EQ(paddedDigits, PAD_HexBlock(paddedHex.data(), paddedDigits, hex.c_str(), 8, 0));
        EXPECT_EQ(to_hex(want), tdea_hex_in_place(paddedHex, to_hex(key), true, "CBC", to_hex(iv)));
        std::string plainHex = tdea_hex(to_hex(want), to_hex(key), false, "CBC", to_hex(iv));
        const int32_t kept =
            PAD_UnpadHex(plainHex.data(), static_cast<int32_t>(plainHex.size()), plainHex.c_str(), 8, 0);
        ASSERT_EQ(static_cast<int32_t>(2 * n), kept);
        EXPECT_EQ(hex, plainHex.substr(0, 2 * n));
    }
}

} // namespace
} // namespace tqvtest
