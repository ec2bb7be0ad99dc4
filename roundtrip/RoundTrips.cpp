#include "RoundTrips.h"

#include "AnsiCodePage.h"
#include "LengthArgument.h"
#include "SingleByteCopy.h"
#include "HexWrappers.h"
#include "tqVelmora.h"

#include <optional>
#include <string>

namespace kestrune {

namespace {

constexpr char16_t kPlaintext[] = u"Hello world!";
constexpr std::int32_t kBlockLength = 8; // the Triple-DES block
constexpr std::int32_t kNoOptions = 0;
constexpr std::int32_t kEncrypt = TQV_ENCRYPT;
constexpr std::int32_t kDecrypt = TQV_DECRYPT;
constexpr TextLiteral kMode{u"CBC"};

// TDEA_BytesMode reads the key and the IV without being told their lengths.
constexpr std::size_t kKeyBytes = 24;
constexpr std::size_t kIvBytes = 8;

// A library result in decimal, with a minus sign when negative.
Text Decimal(std::int32_t value) {
    const std::string digits = std::to_string(value);
    return Text(digits.begin(), digits.end());
}

// Triple-DES of the first `length` bytes of `buffer`, in place.
std::int32_t CipherInPlace(Library& lib, Bytes& buffer, std::int32_t length, const Bytes& key, std::int32_t direction,
                           const Bytes& iv) {
    return WithSingleByteCopies(
        [&](char* mode) {
            return lib.TDEA_BytesMode(buffer.data(), buffer.data(), length, key.data(), direction, mode, iv.data());
        },
        kMode);
}

// Triple-DES of the hex text `input` into `output`.
std::int32_t CipherHex(Library& lib, Text& output, Text& input, Text& keyHex, std::int32_t direction, Text& ivHex) {
    return WithSingleByteCopies([&](char* out, char* in, char* key, char* mode,
                                    char* iv) { return lib.TDEA_HexMode(out, in, key, direction, mode, iv); },
                                output, input, keyHex, kMode, ivHex);
}

} // namespace

void RunBytesRoundTrip(RoundTripContext& context) {
    Library& lib = context.library;
    MessageBoxes& boxes = context.boxes;

    Text keyHex = context.settings.TestKeyHex();
    Text ivHex = context.settings.TestIvHex();
    const Bytes key = BytesFromHex(lib, keyHex);
    const Bytes iv = BytesFromHex(lib, ivHex);
    // The cipher would read past a shorter key or IV, so such settings end
    // the run before any use.
    if (key.size() != kKeyBytes) {
        boxes.show(u"The setting TestKeyHex must give a 24-byte key (48 hex digits).", std::nullopt,
                   BoxFlags::IconError);
        return;
    }
    if (iv.size() != kIvBytes) {
        boxes.show(u"The setting TestIvHex must give an 8-byte IV (16 hex digits).", std::nullopt, BoxFlags::IconError);
        return;
    }

    const std::string plaintextForm = SingleByteFromText(kPlaintext);
    const Bytes plaintext(plaintextForm.begin(), plaintextForm.end());
    const std::int32_t plaintextLength = LengthArgument(plaintext.size());

    std::uint8_t scratch = 0;
    const std::int32_t n = lib.PAD_BytesBlock(&scratch, 0, &plaintext.at(0), plaintextLength, kBlockLength, kNoOptions);
    if (n <= 0) {
        boxes.show(u"Unable to pad the plaintext. Error = " + Decimal(n), std::nullopt, BoxFlags::IconError);
        return;
    }
    Bytes work(static_cast<std::size_t>(n));
    const std::int32_t m =
        lib.PAD_BytesBlock(&work.at(0), n, &plaintext.at(0), plaintextLength, kBlockLength, kNoOptions);
    if (m <= 0) {
        boxes.show(u"Unable to pad the plaintext. Error = " + Decimal(m), std::nullopt, BoxFlags::IconError);
        return;
    }
    // A count beyond the buffer ends the run before the cipher could go past
    // its end.
    const auto length = static_cast<std::int32_t>(FilledCount("PAD_BytesBlock", m, work.size(), "bytes"));

    std::int32_t r = CipherInPlace(lib, work, length, key, kEncrypt, iv);
    if (r != 0) {
        boxes.show(u"Encryption failed. Error = " + Decimal(r), std::nullopt, BoxFlags::IconError);
        return;
    }
    boxes.show(u"Ciphertext = " + HexFromBytes(lib, work), u"Encryption Output", BoxFlags::Ok);

    r = CipherInPlace(lib, work, length, key, kDecrypt, iv);
    if (r != 0) {
        boxes.show(u"Decryption failed. Error = " + Decimal(r), std::nullopt, BoxFlags::Ok);
        return;
    }
    const std::int32_t k = lib.PAD_UnpadBytes(work.data(), length, work.data(), length, kBlockLength, kNoOptions);
    if (k < 0) {
        boxes.show(u"Decryption failed. Error = " + Decimal(k), std::nullopt, BoxFlags::Ok);
        return;
    }
    work.resize(FilledCount("PAD_UnpadBytes", k, static_cast<std::size_t>(length), "bytes"));
    boxes.show(u"[" + TextFromSingleByte(work) + u"]", u"Decryption Output", BoxFlags::Ok);
}

void RunHexRoundTrip(RoundTripContext& context) {
    Library& lib = context.library;
    MessageBoxes& boxes = context.boxes;

    Text keyHex = context.settings.TestKeyHex();
    Text ivHex = context.settings.TestIvHex();
    const Text plaintext = kPlaintext;
    const std::int32_t blockLength = kBlockLength;

    const Text plaintextHex = HexFromText(lib, plaintext);
    // A failed padding gives the empty text, which goes on to the cipher.
    Text paddedHex = PadHexToBlocks(lib, plaintextHex, blockLength);

    // The output is as long as the input, as the cipher requires: it has no
    // capacity argument.
    Text ciphertextHex(paddedHex.size(), u' ');
    std::int32_t r = CipherHex(lib, ciphertextHex, paddedHex, keyHex, kEncrypt, ivHex);
    if (r != 0) {
        boxes.show(u"Encryption failed. Error = " + Decimal(r), std::nullopt, BoxFlags::Ok);
        return;
    }
    boxes.show(u"Ciphertext = " + ciphertextHex, u"Encryption Output", BoxFlags::Ok);

    Text decryptedHex(ciphertextHex.size(), u' ');
    r = CipherHex(lib, decryptedHex, ciphertextHex, keyHex, kDecrypt, ivHex);
    if (r != 0) {
        boxes.show(u"Decryption failed. Error = " + Decimal(r), std::nullopt, BoxFlags::Ok);
        return;
    }

    const Text unpaddedHex = UnpadHexBlocks(lib, decryptedHex, blockLength);
    // UnpadHexBlocks gives back its input on failure; valid padding always
    // removes at least one byte.
    if (unpaddedHex.size() == decryptedHex.size()) {
        boxes.show(u"Decryption failed", std::nullopt, BoxFlags::Ok);
        return;
    }
    boxes.show(u"[" + TextFromHex(lib, unpaddedHex) + u"]", u"Decryption Output", BoxFlags::Ok);
}

} // namespace kestrune
