// RunBytesRoundTrip against a scripted library: every call with its
// arguments, every box on every path, and nothing after a failure box.

#include "RoundTrips.h"

#include "DescribedBoxFlags.h"
#include "FixedSettings.h"
#include "ImpossibleLibraryResult.h"
#include "LibraryUnavailable.h"
#include "RecordingMessageBoxes.h"
#include "ScriptedLibrary.h"
#include "ScriptedRunValues.h"
#include "TextForTests.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace kestrune {
namespace {

using testing::kBoxIconError;
using testing::kBoxOk;
using testing::kCipherHex;
using testing::kIvHex;
using testing::kKeyHex;
using testing::kPaddedHex;
using testing::kPlaintextHex;
using testing::Operation;
using testing::ScriptedStep;
using testing::ShownBox;
using testing::Step;

// The calls of a successful run, in order, with what each writes.
std::vector<ScriptedStep> SuccessfulRun() {
    using testing::RawFromHex;
    // The tests below pick steps by these indices, and kSuccessfulCalls uses the same ones, so a
    // step added or moved here shifts them all. The sizes follow from the data: 12 plaintext bytes
    // pad to 16, and 16 ciphertext bytes make 32 hex digits.
    return {
        Step(Operation::CNV_BytesFromHexStr, 24),                       // 0 key, sizing
        Step(Operation::CNV_BytesFromHexStr, 24, RawFromHex(kKeyHex)),  // 1 key, filling
        Step(Operation::CNV_BytesFromHexStr, 8),                        // 2 IV, sizing
        Step(Operation::CNV_BytesFromHexStr, 8, RawFromHex(kIvHex)),    // 3 IV, filling
        Step(Operation::PAD_BytesBlock, 16),                            // 4 padding, sizing
        Step(Operation::PAD_BytesBlock, 16, RawFromHex(kPaddedHex)),    // 5 padding, filling
        Step(Operation::TDEA_BytesMode, 0, RawFromHex(kCipherHex)),     // 6 encryption
        Step(Operation::CNV_HexStrFromBytes, 32),                       // 7 hex, sizing
        Step(Operation::CNV_HexStrFromBytes, 32, kCipherHex),           // 8 hex, filling
        Step(Operation::TDEA_BytesMode, 0, RawFromHex(kPaddedHex)),     // 9 decryption
        Step(Operation::PAD_UnpadBytes, 12, RawFromHex(kPlaintextHex)), // 10 unpadding
    };
}

// Entry i describes the call that step i answers. A filling call shows its buffer as it was before
// the call, so 48 zeros are 24 zero bytes and the hex text starts as 32 blanks. The cipher and
// unpadding calls write over their input (out=in), which is why the output scripted for one step
// turns up as the input of a later call.
const std::vector<std::string> kSuccessfulCalls = {
    "CNV_BytesFromHexStr(out=scratch(00), cap=0, in=\"" + kKeyHex + "\")",
    "CNV_BytesFromHexStr(out=[" + std::string(48, '0') + "], cap=24, in=\"" + kKeyHex + "\")",
    "CNV_BytesFromHexStr(out=scratch(00), cap=0, in=\"" + kIvHex + "\")",
    "CNV_BytesFromHexStr(out=[" + std::string(16, '0') + "], cap=8, in=\"" + kIvHex + "\")",
    "PAD_BytesBlock(out=scratch(00), cap=0, in=[" + kPlaintextHex + "], len=12, block=8, options=0)",
    "PAD_BytesBlock(out=[" + std::string(32, '0') + "], cap=16, in=[" + kPlaintextHex +
        "], len=12, block=8, options=0)",
    "TDEA_BytesMode(out=in, in=[" + kPaddedHex + "], len=16, key=[" + kKeyHex + "], dir=-1, mode=\"CBC\", iv=[" +
        kIvHex + "])",
    "CNV_HexStrFromBytes(out=null, cap=0, in=[" + kCipherHex + "], len=16)",
    "CNV_HexStrFromBytes(out=\"" + std::string(32, ' ') + "\", cap=32, in=[" + kCipherHex + "], len=16)",
    "TDEA_BytesMode(out=in, in=[" + kCipherHex + "], len=16, key=[" + kKeyHex + "], dir=0, mode=\"CBC\", iv=[" +
        kIvHex + "])",
    "PAD_UnpadBytes(out=in, cap=16, in=[" + kPaddedHex + "], len=16, block=8, options=0)",
};

// The first box of each run that gets past encryption with the standard script; rows for later
// failures expect it ahead of their own box.
const ShownBox kCiphertextBox{testing::Ascii("Ciphertext = " + kCipherHex), u"Encryption Output", kBoxOk};

// GoogleTest builds a new fixture for each test, so no script or recorded box carries over. Tests
// that loop over rows make a library and box recorder of their own for each row for the same
// reason.
class BytesRoundTrip : public ::testing::Test {
protected:
    // Queues the steps of one whole run; calling it twice scripts two runs back to back.
    void ScriptAll() {
        for (const ScriptedStep& step : SuccessfulRun()) {
            lib.expect(step);
        }
    }
    // The run works on the fixture's own library and boxes, so a test can read the recorded calls
    // and boxes afterwards.
    void Run() {
        RoundTripContext context{lib, settings, boxes};
        RunBytesRoundTrip(context);
    }

    testing::ScriptedLibrary lib;
    testing::FixedSettings settings;
    testing::RecordingMessageBoxes boxes;
};

TEST_F(BytesRoundTrip, SuccessMakesEveryCallWithItsArgumentsAndShowsTwoBoxes) {
    ScriptAll();
    std::vector<std::size_t> callsBeforeBox;
    // Notes how many library calls had been made when each box appeared. A count of 9 means that
    // steps 0 to 8 were done and the decryption, step 9, was not.
    boxes.onShow = [&](const ShownBox&) { callsBeforeBox.push_back(lib.calls().size()); };
    Run();
    EXPECT_EQ(lib.descriptions(), kSuccessfulCalls);
    EXPECT_EQ(boxes.boxes(),
              (std::vector<ShownBox>{kCiphertextBox, {u"[Hello world!]", u"Decryption Output", kBoxOk}}));
    // The ciphertext box comes after the hex conversion and before decryption.
    EXPECT_EQ(callsBeforeBox, (std::vector<std::size_t>{9, 11}));
}

TEST_F(BytesRoundTrip, EachFailureShowsOneBoxWithTheResultOfTheCallThatFailed) {
    struct Row {
        std::size_t failingStep;
        std::int32_t result;
        std::vector<ShownBox> boxes;
    };
    // What counts as failure differs by call. Padding must give a positive count, so 0 fails as
    // well as a negative code. The cipher succeeds with 0 only, so 1 and the largest integer fail
    // too. Unpadding fails on negative results, and its 0 is left to the next test. From step 9 on
    // the ciphertext box has already been shown, and the failure box has the plain OK flags
    // instead of the error icon.
    const std::vector<Row> rows = {
        {4, 0, {{u"Unable to pad the plaintext. Error = 0", std::nullopt, kBoxIconError}}},
        {4, -6, {{u"Unable to pad the plaintext. Error = -6", std::nullopt, kBoxIconError}}},
        {5, 0, {{u"Unable to pad the plaintext. Error = 0", std::nullopt, kBoxIconError}}},
        {5, -3, {{u"Unable to pad the plaintext. Error = -3", std::nullopt, kBoxIconError}}},
        {6, -9, {{u"Encryption failed. Error = -9", std::nullopt, kBoxIconError}}},
        {6, 1, {{u"Encryption failed. Error = 1", std::nullopt, kBoxIconError}}},
        {6, -2147483647 - 1, {{u"Encryption failed. Error = -2147483648", std::nullopt, kBoxIconError}}},
        {9, -11, {kCiphertextBox, {u"Decryption failed. Error = -11", std::nullopt, kBoxOk}}},
        {9, 2147483647, {kCiphertextBox, {u"Decryption failed. Error = 2147483647", std::nullopt, kBoxOk}}},
        {10, -8, {kCiphertextBox, {u"Decryption failed. Error = -8", std::nullopt, kBoxOk}}},
        {10, -1, {kCiphertextBox, {u"Decryption failed. Error = -1", std::nullopt, kBoxOk}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "step " << row.failingStep << " returns " << row.result);
        testing::ScriptedLibrary rowLib;
        testing::RecordingMessageBoxes rowBoxes;
        std::vector<ScriptedStep> steps = SuccessfulRun();
        // Cuts the script after the failing step: failingStep 4 keeps steps 0 to 4, five in all.
        // Only the result of the last one is then changed.
        steps.resize(row.failingStep + 1);
        steps.back().result = row.result;
        for (const ScriptedStep& step : steps) {
            rowLib.expect(step);
        }
        RoundTripContext context{rowLib, settings, rowBoxes};
        RunBytesRoundTrip(context);
        // Comparing the whole list also catches a second box after the failure, not just a wrong
        // text in the first.
        EXPECT_EQ(rowBoxes.boxes(), row.boxes);
        // The failing call is the last one made: nothing runs after the box.
        EXPECT_EQ(rowLib.descriptions(),
                  std::vector<std::string>(kSuccessfulCalls.begin(), kSuccessfulCalls.begin() + row.failingStep + 1));
    }
}

TEST_F(BytesRoundTrip, WhatTheUnpaddingKeepsIsShownBetweenBrackets) {
    struct Row {
        std::int32_t k;
        Text shown;
    };
    // 0 is a success and keeps nothing; the whole buffer is the most.
    const Row rows[] = {{12, u"[Hello world!]"}, {0, u"[]"}, {5, u"[Hello]"}, {16, u"[Hello world!\x04\x04\x04\x04]"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.k);
        testing::ScriptedLibrary rowLib;
        testing::RecordingMessageBoxes rowBoxes;
        std::vector<ScriptedStep> steps = SuccessfulRun();
        steps.back().result = row.k;
        // The step writes all 16 padded bytes whatever k is, so only the returned count can decide
        // what is shown: 5 gives "Hello", and 16 lets the four padding bytes of value 4 through.
        steps.back().output = testing::RawFromHex(kPaddedHex);
        for (const ScriptedStep& step : steps) {
            rowLib.expect(step);
        }
        RoundTripContext context{rowLib, settings, rowBoxes};
        RunBytesRoundTrip(context);
        EXPECT_EQ(rowBoxes.boxes(), (std::vector<ShownBox>{kCiphertextBox, {row.shown, u"Decryption Output", kBoxOk}}));
    }
}

TEST_F(BytesRoundTrip, ACountBeyondItsBufferEndsTheRunWithAnImpossibleResult) {
    struct Row {
        const char* name;
        std::size_t step;
        std::int32_t result;
        // 0 while the run is still before the ciphertext box; 1 for the unpadding row, where that
        // box has been shown and only the decrypted text is held back.
        std::size_t boxesBefore;
    };
    // Nothing the library gave is used after such a count: no cipher call
    // after the padding, no box after the unpadding; the error passes up.
    const Row rows[] = {{"padding, one more", 5, 17, 0},
                        {"padding, the largest", 5, 0x7FFFFFFF, 0},
                        {"key, one more", 1, 25, 0},
                        {"unpadding, one more", 10, 17, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::ScriptedLibrary rowLib;
        testing::RecordingMessageBoxes rowBoxes;
        std::vector<ScriptedStep> steps = SuccessfulRun();
        steps.resize(row.step + 1);
        // Each count is larger than the buffer it is meant to describe: 17 against 16 padded
        // bytes, 25 against the 24 key bytes, 17 against the 16 bytes given to unpadding.
        steps.back().result = row.result;
        for (const ScriptedStep& step : steps) rowLib.expect(step);
        RoundTripContext context{rowLib, settings, rowBoxes};
        EXPECT_THROW(RunBytesRoundTrip(context), ImpossibleLibraryResult);
        // An empty script shows that the run got as far as the step with the bad count, so the
        // exception did not come from an earlier call.
        EXPECT_EQ(rowLib.stepsLeft(), 0u);
        EXPECT_EQ(rowBoxes.boxes().size(), row.boxesBefore);
    }
}

TEST_F(BytesRoundTrip, AFillingCountBelowTheSizeGoesToTheCipherWhileTheHexShowsTheWholeBuffer) {
    // The sizing call asks for 16 bytes, the filling call reports 8: the
    // cipher calls and the unpadding work on the first 8, the ciphertext box
    // shows all 16.
    using testing::RawFromHex;
    // The cipher works in place on 8 bytes only. The first 16 hex digits are therefore new, and
    // the rest are still the last 8 bytes of the padded plaintext.
    const std::string ciphered = "C0C1C2C3C4C5C6C7" + kPaddedHex.substr(16);
    std::vector<ScriptedStep> steps = SuccessfulRun();
    // Step 4 still asks for 16 bytes, so the buffer keeps that size while the count in use drops
    // to 8.
    steps[5].result = 8;
    steps[6].output = RawFromHex(ciphered.substr(0, 16));
    steps[8].output = ciphered;
    // Decryption gives back the first 8 padded bytes, "Hello wo", and the unpadding step then
    // keeps all 8 of them.
    steps[9].output = RawFromHex(kPaddedHex.substr(0, 16));
    steps[10].result = 8;
    steps[10].output = RawFromHex(kPaddedHex.substr(0, 16));
    for (const ScriptedStep& step : steps) {
        lib.expect(step);
    }
    Run();
    // Calls 0 to 5 stay as they are, since the shorter count is known only once call 5 has
    // returned.
    std::vector<std::string> calls = kSuccessfulCalls;
    calls[6] = "TDEA_BytesMode(out=in, in=[" + kPaddedHex.substr(0, 16) + "], len=8, key=[" + kKeyHex +
               "], dir=-1, mode=\"CBC\", iv=[" + kIvHex + "])";
    // The hex calls take the size of the buffer, 16, and not the count of 8 that the cipher calls
    // on either side use.
    calls[7] = "CNV_HexStrFromBytes(out=null, cap=0, in=[" + ciphered + "], len=16)";
    calls[8] = "CNV_HexStrFromBytes(out=\"" + std::string(32, ' ') + "\", cap=32, in=[" + ciphered + "], len=16)";
    calls[9] = "TDEA_BytesMode(out=in, in=[" + ciphered.substr(0, 16) + "], len=8, key=[" + kKeyHex +
               "], dir=0, mode=\"CBC\", iv=[" + kIvHex + "])";
    // Capacity and length are both 8 here: unpadding is told of the bytes in use, not of the 16
    // that the buffer holds.
    calls[10] = "PAD_UnpadBytes(out=in, cap=8, in=[" + kPaddedHex.substr(0, 16) + "], len=8, block=8, options=0)";
    EXPECT_EQ(lib.descriptions(), calls);
    EXPECT_EQ(boxes.boxes(),
              (std::vector<ShownBox>{{testing::Ascii("Ciphertext = " + ciphered), u"Encryption Output", kBoxOk},
                                     {u"[Hello wo]", u"Decryption Output", kBoxOk}}));
}

TEST_F(BytesRoundTrip, KeyAndIvThatAreNotTwentyFourAndEightBytesEndTheRunBeforeAnyCipherCall) {
    using testing::RawFromHex;
    const ShownBox keyBox{u"The setting TestKeyHex must give a 24-byte key (48 hex digits).", std::nullopt,
                          kBoxIconError};
    const ShownBox ivBox{u"The setting TestIvHex must give an 8-byte IV (16 hex digits).", std::nullopt, kBoxIconError};
    const std::vector<ScriptedStep> goodKey = {Step(Operation::CNV_BytesFromHexStr, 24),
                                               Step(Operation::CNV_BytesFromHexStr, 24, RawFromHex(kKeyHex))};
    const std::vector<ScriptedStep> goodIv = {Step(Operation::CNV_BytesFromHexStr, 8),
                                              Step(Operation::CNV_BytesFromHexStr, 8, RawFromHex(kIvHex))};
    // One step only, because a negative answer to the sizing call means that no filling call
    // follows.
    const std::vector<ScriptedStep> refused = {Step(Operation::CNV_BytesFromHexStr, -4)};
    // Scripts a conversion that works but gives `count` bytes. The byte 0x11 matches the settings
    // made of the digit 1: 46 digits give 23 such bytes.
    auto sized = [](std::int32_t count) {
        return std::vector<ScriptedStep>{Step(Operation::CNV_BytesFromHexStr, count),
                                         Step(Operation::CNV_BytesFromHexStr, count, std::string(count, '\x11'))};
    };
    struct Row {
        const char* what;
        Text keyHex;
        Text ivHex;
        std::vector<ScriptedStep> key;
        std::vector<ScriptedStep> iv;
        ShownBox box;
    };
    // The lengths lie just either side of the right ones, 23 and 25 for the key, 7 and 9 for the
    // IV. The non-hex IV has the right 16 characters, but its last two are not digits. The IV
    // steps are scripted even where the key is bad, because both settings are converted before
    // either is judged; with both wrong, only the key's box is shown.
    const Row rows[] = {
        {"empty key", u"", testing::kDefaultIvHex, refused, goodIv, keyBox},
        {"odd key", u"ABC", testing::kDefaultIvHex, refused, goodIv, keyBox},
        {"23-byte key", Text(46, u'1'), testing::kDefaultIvHex, sized(23), goodIv, keyBox},
        {"25-byte key", Text(50, u'1'), testing::kDefaultIvHex, sized(25), goodIv, keyBox},
        {"1-byte key", u"11", testing::kDefaultIvHex, sized(1), goodIv, keyBox},
        {"empty IV", testing::kDefaultKeyHex, u"", goodKey, refused, ivBox},
        {"non-hex IV", testing::kDefaultKeyHex, Text(testing::kDefaultIvHex).substr(0, 14) + u"XX", goodKey, refused,
         ivBox},
        {"7-byte IV", testing::kDefaultKeyHex, Text(14, u'1'), goodKey, sized(7), ivBox},
        {"9-byte IV", testing::kDefaultKeyHex, Text(18, u'1'), goodKey, sized(9), ivBox},
        {"both wrong", u"", u"", refused, refused, keyBox},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testing::ScriptedLibrary rowLib;
        testing::RecordingMessageBoxes rowBoxes;
        testing::FixedSettings rowSettings(row.keyHex, row.ivHex);
        // The key's steps must be queued before the IV's, as the run converts the settings in that
        // order.
        for (const ScriptedStep& step : row.key) rowLib.expect(step);
        for (const ScriptedStep& step : row.iv) rowLib.expect(step);
        RoundTripContext context{rowLib, rowSettings, rowBoxes};
        RunBytesRoundTrip(context);
        EXPECT_EQ(rowBoxes.boxes(), std::vector<ShownBox>{row.box});
        // Both settings were converted, and nothing else was called.
        EXPECT_EQ(rowLib.calls().size(), row.key.size() + row.iv.size());
        for (const auto& call : rowLib.calls()) {
            EXPECT_EQ(call.operation, Operation::CNV_BytesFromHexStr);
        }
    }
}

TEST_F(BytesRoundTrip, ReadsTheSettingsAtTheStartOfEachRun) {
    // Counts the reads of each setting; the counters are mutable because the getters are const.
    class CountingSettings : public Settings {
    public:
        Text TestKeyHex() const override {
            ++keyReads;
            return testing::kDefaultKeyHex;
        }
        Text TestIvHex() const override {
            ++ivReads;
            return testing::kDefaultIvHex;
        }
        mutable int keyReads = 0;
        mutable int ivReads = 0;
    } counting;
    ScriptAll();
    ScriptAll();
    // One context serves both runs, so the second pair of reads can only come from the run itself
    // and not from building the context. Each run reads a setting once, although the key and IV
    // serve both encryption and decryption.
    RoundTripContext context{lib, counting, boxes};
    RunBytesRoundTrip(context);
    EXPECT_EQ(counting.keyReads, 1);
    EXPECT_EQ(counting.ivReads, 1);
    RunBytesRoundTrip(context);
    EXPECT_EQ(counting.keyReads, 2);
    EXPECT_EQ(counting.ivReads, 2);
    EXPECT_EQ(boxes.boxes().size(), 4u);
}

TEST_F(BytesRoundTrip, ErrorsPassToTheCallerExceptInsideHexFromBytes) {
    {
        testing::ScriptedLibrary rowLib;
        testing::RecordingMessageBoxes rowBoxes;
        // The very first call throws, so the error must reach the caller with no box shown.
        rowLib.expect(Operation::CNV_BytesFromHexStr).throws(LibraryUnavailable("libtqVelmora.so: not found"));
        RoundTripContext context{rowLib, settings, rowBoxes};
        EXPECT_THROW(RunBytesRoundTrip(context), LibraryUnavailable);
        EXPECT_TRUE(rowBoxes.boxes().empty());
    }
    {
        testing::ScriptedLibrary rowLib;
        testing::RecordingMessageBoxes rowBoxes;
        std::vector<ScriptedStep> steps = SuccessfulRun();
        // Fails the last step, after the ciphertext box: that box stays, and the error passes up
        // without a failure box being added.
        steps.back().error = std::make_exception_ptr(std::bad_alloc{});
        for (const ScriptedStep& step : steps) rowLib.expect(step);
        RoundTripContext context{rowLib, settings, rowBoxes};
        EXPECT_THROW(RunBytesRoundTrip(context), std::bad_alloc);
        EXPECT_EQ(rowBoxes.boxes(), std::vector<ShownBox>{kCiphertextBox});
    }
    {
        // HexFromBytes turns its error into the empty text; the run goes on.
        testing::ScriptedLibrary rowLib;
        testing::RecordingMessageBoxes rowBoxes;
        std::vector<ScriptedStep> steps = SuccessfulRun();
        steps[7].error = std::make_exception_ptr(LibraryUnavailable("CNV_HexStrFromBytes: not found"));
        // With the sizing call throwing, the filling call is never made. Its step has to go, or it
        // would stand in the script where the decryption is due.
        steps.erase(steps.begin() + 8);
        for (const ScriptedStep& step : steps) rowLib.expect(step);
        RoundTripContext context{rowLib, settings, rowBoxes};
        RunBytesRoundTrip(context);
        // The ciphertext box ends after its label, yet the second box is the usual one, since
        // decryption works on the bytes and not on their hex text.
        EXPECT_EQ(rowBoxes.boxes(), (std::vector<ShownBox>{{u"Ciphertext = ", u"Encryption Output", kBoxOk},
                                                           {u"[Hello world!]", u"Decryption Output", kBoxOk}}));
    }
}

TEST_F(BytesRoundTrip, TheClickHandlerRunsOneRoundTrip) {
    ScriptAll();
    RoundTripContext context{lib, settings, boxes};
    RoundTripHandlers(context).cmdDoBytesTest_Click();
    // No steps left and two boxes together mean one complete run: all the scripted calls were
    // used, and both boxes of a success were shown.
    EXPECT_EQ(lib.stepsLeft(), 0u);
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

} // namespace
} // namespace kestrune
