#pragma once
// The one reader of the test vector files in tests/data: NIST CAVP Triple-DES
// response files (.rsp) and the PKCS #7 padding table (pkcs7/pad.vec). The
// library's tests and the fuzz seed writer both read them through this.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::vectors {

using Bytes = std::vector<std::uint8_t>;

// One entry of a CAVP TDES response file.
struct TdesVector {
    std::string where; // file, section and COUNT, for messages
    bool encrypt;      // from the [ENCRYPT] section
    Bytes key;         // K1 || K2 || K3
    Bytes iv;          // empty for ECB
    Bytes plaintext;
    Bytes ciphertext;
};

// Every entry of a .rsp file (KEYs or KEY1..KEY3, IV, PLAINTEXT, CIPHERTEXT;
// CRLF or LF), in file order; throws on a malformed entry or line.
std::vector<TdesVector> ReadRsp(const std::filesystem::path& file);

// One case of the padding table.
struct PadCase {
    std::string where; // file and line, for messages
    bool valid;        // from the [Valid] section
    std::int32_t blockLength;
    Bytes in, out;      // out: the padded form (valid cases)
    std::int32_t error; // the library's code for an invalid case
};

// Every case of a padding table ([Valid] / [Invalid] sections of
// BlockLength = / In = / Out = or Error = blocks); throws on a bad line or an
// unknown error name.
std::vector<PadCase> ReadPadVec(const std::filesystem::path& file);

} // namespace kestrune::vectors
