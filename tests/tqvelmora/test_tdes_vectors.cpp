// The NIST CAVP TDES known-answer and multi-block message vectors, each in
// its own direction, through the byte and the hex operation, on separate
// buffers and in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "lib_calls.h"

namespace tqvtest {
namespace {

struct RspFile {
    const char* path;
    const char* mode;
};

void PrintTo(const RspFile& file, std::ostream* os) { *os << file.path; }

class CavpVectors : public ::testing::TestWithParam<RspFile> {};

TEST_P(CavpVectors, EveryVectorInItsDirection) {
    const auto vectors = read_rsp(data_dir() / "tdes" / GetParam().path);
    // Guards against a reader that silently finds nothing.
    ASSERT_TRUE(std::any_of(vectors.begin(), vectors.end(), [](auto& v) { return v.encrypt; }));
    ASSERT_TRUE(std::any_of(vectors.begin(), vectors.end(), [](auto& v) { return !v.encrypt; }));

    const char* mode = GetParam().mode;
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.where);
        const Bytes& in = v.encrypt ? v.plaintext : v.ciphertext;
        const Bytes& want = v.encrypt ? v.ciphertext : v.plaintext;
        EXPECT_EQ(want, tdea_bytes(in, v.key, v.encrypt, mode, v.iv));
        EXPECT_EQ(want, tdea_bytes_in_place(in, v.key, v.encrypt, mode, v.iv));

        // The files' hex is lower case: input of either case, output upper.
        const std::string inHex = to_lower(to_hex(in));
        const std::string keyHex = to_lower(to_hex(v.key));
        const std::string ivHex = to_lower(to_hex(v.iv));
        EXPECT_EQ(to_hex(want), tdea_hex(inHex, keyHex, v.encrypt, mode, ivHex));
        EXPECT_EQ(to_hex(want), tdea_hex_in_place(inHex, keyHex, v.encrypt, mode, ivHex));
    }
}

std::string file_name(const ::testing::TestParamInfo<RspFile>& info) {
    std::string name = info.param.path;
    name = name.substr(name.find('/') + 1);
    return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Tdes, CavpVectors,
                         ::testing::Values(RspFile{"ECB/TECBinvperm.rsp", "ECB"}, RspFile{"ECB/TECBpermop.rsp", "ECB"},
                                           RspFile{"ECB/TECBsubtab.rsp", "ECB"}, RspFile{"ECB/TECBvarkey.rsp", "ECB"},
                                           RspFile{"ECB/TECBvartext.rsp", "ECB"}, RspFile{"ECB/TECBMMT1.rsp", "ECB"},
                                           RspFile{"ECB/TECBMMT2.rsp", "ECB"}, RspFile{"ECB/TECBMMT3.rsp", "ECB"},
                                           RspFile{"CBC/TCBCinvperm.rsp", "CBC"}, RspFile{"CBC/TCBCpermop.rsp", "CBC"},
                                           RspFile{"CBC/TCBCsubtab.rsp", "CBC"}, RspFile{"CBC/TCBCvarkey.rsp", "CBC"},
                                           RspFile{"CBC/TCBCvartext.rsp", "CBC"}, RspFile{"CBC/TCBCMMT1.rsp", "CBC"},
                                           RspFile{"CBC/TCBCMMT2.rsp", "CBC"}, RspFile{"CBC/TCBCMMT3.rsp", "CBC"}),
                         file_name);

// SP 800-67 Rev. 2's worked example: three distinct keys, three blocks, ECB.
TEST(Sp80067Example, ThreeKeyEcb) {
    const Bytes key = from_hex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    const Bytes plain = from_hex("54686520717566636B2062726F776E20666F78206A756D70");
    const Bytes cipher = from_hex("A826FD8CE53B855FCCE21C8112256FE668D5C05DD9B6B900");
    EXPECT_EQ(cipher, tdea_bytes(plain, key, true, "ECB", {}));
    EXPECT_EQ(plain, tdea_bytes(cipher, key, false, "ECB", {}));
    EXPECT_EQ(to_hex(cipher), tdea_hex(to_hex(plain), to_hex(key), true, "ecb", ""));
    EXPECT_EQ(to_hex(plain), tdea_hex(to_hex(cipher), to_hex(key), false, "Ecb", ""));
}

} // namespace
} // namespace tqvtest
