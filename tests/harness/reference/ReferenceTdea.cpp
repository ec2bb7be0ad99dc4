/*
 * Runs whole blocks through OpenSSL's EVP interface and returns a result of the input's length,
 * throwing on a partial block or when OpenSSL reports an error.
 */
#include "ReferenceTdea.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace kestrune::reference {

std::vector<std::uint8_t> Tdea(const std::vector<std::uint8_t>& data, const std::uint8_t* key, const std::uint8_t* iv,
                               TdeaMode mode, bool encrypt) {
    if (data.size() % 8 != 0) throw std::invalid_argument("Tdea: partial block");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const EVP_CIPHER* cipher = mode == TdeaMode::Cbc ? EVP_des_ede3_cbc() : EVP_des_ede3_ecb();
    // One spare block beyond the data, cut off again by the resize at the end.
    std::vector<std::uint8_t> out(data.size() + 8);
    int written = 0;
    int last = 0;
    // The chain stops at the first failure, so a null context is never used, and padding is
    // switched off before data goes in.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, mode == TdeaMode::Cbc ? iv : nullptr, encrypt ? 1 : 0) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        throw std::runtime_error("Tdea: OpenSSL failed");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

} // namespace kestrune::reference
