// Both round trips over the real tqVelmora, checked against OpenSSL's
// Triple-DES CBC with PKCS #7 padding as an independent implementation.

#include "RoundTrips.h"

#include "DescribedBoxFlags.h"
#include "FixedSettings.h"
#include "LinkedTqVelmora.h"
#include "RecordingMessageBoxes.h"
#include "TextForTests.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrune {
namespace {

using testing::kBoxIconError;
using testing::kBoxOk;
using testing::ShownBox;

// Upper-case hex of des-ede3-cbc("Hello world!") with PKCS #7 padding.
std::string OpenSslCiphertextHex(const std::string& keyHex, const std::string& ivHex) {
    // OpenSSL takes 24 key bytes and 8 IV bytes from the pointers without being told a length, so
    // the hex must give at least that many or it would read past the strings.
    const std::string key = testing::RawFromHex(keyHex);
    const std::string iv = testing::RawFromHex(ivHex);
    const std::string plaintext = "Hello world!";
    // The deleter frees the context on every way out, including the early return after a failure.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Twelve bytes are padded to 16. EVP_EncryptUpdate writes the first full block of 8 and holds
    // back 4 bytes, and EVP_EncryptFinal_ex pads those to the second block, so `written` and
    // `last` are 8 each.
    unsigned char out[32];
    int written = 0;
    int last = 0;
    // The chain stops at the first step that fails, so a null context is not passed on to the
    // calls after it.
    const bool ok =
        ctx &&
        EVP_EncryptInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx.get(), 1) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char*>(plaintext.data()),
                          static_cast<int>(plaintext.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), out + written, &last) == 1;
    if (!ok) {
        // ADD_FAILURE records the failure and goes on, which a function that returns a value
        // needs, since FAIL would return without one.
        ADD_FAILURE() << "OpenSSL could not encrypt";
        return {};
    }
    return reference::UpperHex(out, static_cast<std::size_t>(written + last));
}

const char* const kKeyHex = defaults::kTestKeyHex;
const char* const kIvHex = defaults::kTestIvHex;

// Both kinds of round trip are held to this same pair of boxes, so one function serves for either.
std::vector<ShownBox> ExpectedBoxes(const std::string& ciphertextHex) {
    return {{testing::Ascii("Ciphertext = " + ciphertextHex), u"Encryption Output", kBoxOk},
            {u"[Hello world!]", u"Decryption Output", kBoxOk}};
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty list of boxes.
class RealRoundTrips : public ::testing::Test {
protected:
    testing::LinkedTqVelmora lib;
    testing::RecordingMessageBoxes boxes;
};

TEST_F(RealRoundTrips, BothShowTheCiphertextThatOpenSslGivesAndThenThePlaintext) {
    const std::string expected = OpenSslCiphertextHex(kKeyHex, kIvHex);
    // Stops the test if OpenSSL gave nothing: 16 bytes of ciphertext are 32 digits.
    ASSERT_EQ(expected.size(), 32u);
    testing::FixedSettings settings; // the defaults
    RoundTripContext context{lib, settings, boxes};

    RunBytesRoundTrip(context);
    EXPECT_EQ(boxes.boxes(), ExpectedBoxes(expected));
    // Without this the second comparison would see four boxes, those of both round trips.
    boxes.clear();
    RunHexRoundTrip(context);
    EXPECT_EQ(boxes.boxes(), ExpectedBoxes(expected));
}

TEST_F(RealRoundTrips, OtherKeysAgreeWithOpenSslToo) {
    // The three 8-byte parts of the key all differ, so a library that mixed up their order would
    // not agree with OpenSSL.
    const std::string keyHex = "0123456789abcdef23456789abcdef01456789abcdef0123"; // lower case
    const std::string ivHex = "FEDCBA9876543210";
    const std::string expected = OpenSslCiphertextHex(keyHex, ivHex);
    testing::FixedSettings settings(testing::Ascii(keyHex), testing::Ascii(ivHex));
    RoundTripContext context{lib, settings, boxes};
    RunBytesRoundTrip(context);
    RunHexRoundTrip(context);
    const std::vector<ShownBox> once = ExpectedBoxes(expected);
    // The boxes are not cleared between the two runs, so the pair is expected twice in a row.
    std::vector<ShownBox> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(boxes.boxes(), twice);
}

TEST_F(RealRoundTrips, BadSettingsEndTheBytesRoundTripWithOneErrorBox) {
    const ShownBox keyBox{u"The setting TestKeyHex must give a 24-byte key (48 hex digits).", std::nullopt,
                          kBoxIconError};
    const ShownBox ivBox{u"The setting TestIvHex must give an 8-byte IV (16 hex digits).", std::nullopt, kBoxIconError};
    struct Row {
        Text keyHex;
        Text ivHex;
        ShownBox box;
    };
    // The key is judged before the IV, so the last row, where both are bad, gives only the key
    // box. Length alone is not enough: the row ending in XY has 48 characters, and the one with a
    // blank has 8 + 1 + 7 = 16, yet both are refused because not all of them are hex digits.
    const Row rows[] = {
        {u"", testing::kDefaultIvHex, keyBox},
        {Text(testing::kDefaultKeyHex).substr(0, 47), testing::kDefaultIvHex, keyBox}, // odd
        {Text(testing::kDefaultKeyHex).substr(0, 46), testing::kDefaultIvHex, keyBox}, // 23 bytes
        {Text(testing::kDefaultKeyHex) + u"00", testing::kDefaultIvHex, keyBox},       // 25 bytes
        {Text(testing::kDefaultKeyHex).substr(0, 46) + u"XY", testing::kDefaultIvHex, keyBox},
        {testing::kDefaultKeyHex, u"", ivBox},
        {testing::kDefaultKeyHex, Text(testing::kDefaultIvHex).substr(0, 15), ivBox},
        {testing::kDefaultKeyHex, Text(testing::kDefaultIvHex) + u"AA", ivBox},
        {testing::kDefaultKeyHex,
         Text(testing::kDefaultIvHex).substr(0, 8) + u" " + Text(testing::kDefaultIvHex).substr(8, 7), ivBox},
        {u"\u00E9", u"\u00E9", keyBox},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Printable(row.keyHex) + " / " + testing::Printable(row.ivHex));
        // Each row gets its own recorder, so the comparison below also proves that a single box
        // was shown and no ciphertext followed.
        testing::RecordingMessageBoxes rowBoxes;
        testing::FixedSettings settings(row.keyHex, row.ivHex);
        RoundTripContext context{lib, settings, rowBoxes};
        RunBytesRoundTrip(context);
        EXPECT_EQ(rowBoxes.boxes(), std::vector<ShownBox>{row.box});
    }
}

TEST_F(RealRoundTrips, TheLibraryRefusesBadSettingsInTheHexRoundTrip) {
    // Four digits are 2 key bytes. The hex round trip does not check this itself, so the refusal
    // comes back as the result of the encrypting call.
    testing::FixedSettings settings(Text(testing::kDefaultKeyHex).substr(0, 4), testing::kDefaultIvHex);
    RoundTripContext context{lib, settings, boxes};
    RunHexRoundTrip(context);
    // Must hold before the box at index 0 is read.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, std::nullopt);
    EXPECT_EQ(boxes.boxes()[0].flags, kBoxOk);
    // A search with rfind from position 0 can match only at the very start, so this tests for a
    // prefix. The minus sign belongs to it: the code must be negative, but its value is left open.
    EXPECT_EQ(boxes.boxes()[0].text.rfind(u"Encryption failed. Error = -", 0), 0u);
}

} // namespace
} // namespace kestrune
