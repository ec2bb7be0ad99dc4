#pragma once
// Triple-DES by OpenSSL's libcrypto (EVP_des_ede3_cbc / _ecb, no padding):
// an implementation nobody here wrote, used only by tests and fuzz targets.

#include <cstdint>
#include <vector>

namespace kestrune::reference {

enum class TdeaMode { Cbc, Ecb };

// Encrypts or decrypts whole 8-byte blocks under a 24-byte key (K1 K2 K3);
// the IV (8 bytes) is used in CBC only.
std::vector<std::uint8_t> Tdea(const std::vector<std::uint8_t>& data, const std::uint8_t* key, const std::uint8_t* iv,
                               TdeaMode mode, bool encrypt);

} // namespace kestrune::reference
