// RunHexRoundTrip against a scripted library: every call with its arguments,
// every box on every path, and nothing after a failure box.

#include "RoundTrips.h"

#include "DescribedBoxFlags.h"
#include "FixedSettings.h"
#include "LibraryUnavailable.h"
#include "RecordingMessageBoxes.h"
#include "ScriptedLibrary.h"
#include "ScriptedRunValues.h"
#include "TextForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// Output buffers are expected to reach the library already filled with blanks. Thirty-two is the
// length of the padded text in hex: 12 plaintext bytes and 4 padding bytes make 16 bytes, or 32
// digits.
const std::string kBlanks32(32, ' ');

// The calls of a successful run, in order, with what each writes.
std::vector<ScriptedStep> SuccessfulRun() {
    // The numbers at the line ends are the indexes that FailingAt and the tests use to pick a
    // step, so inserting or moving a step changes what they all mean. A sizing step has only a
    // result and no output. The two TDEA_HexMode steps return 0 for success, while the other seven
    // return a length: 24 digits, 32 digits or 12 bytes.
    return {
        Step(Operation::CNV_HexStrFromBytes, 24),                 // 0 plaintext hex, sizing
        Step(Operation::CNV_HexStrFromBytes, 24, kPlaintextHex),  // 1 plaintext hex, filling
        Step(Operation::PAD_HexBlock, 32),                        // 2 padding, sizing
        Step(Operation::PAD_HexBlock, 32, kPaddedHex),            // 3 padding, filling
        Step(Operation::TDEA_HexMode, 0, kCipherHex),             // 4 encryption
        Step(Operation::TDEA_HexMode, 0, kPaddedHex),             // 5 decryption
        Step(Operation::PAD_UnpadHex, 24, kPlaintextHex),         // 6 unpadding
        Step(Operation::CNV_BytesFromHexStr, 12),                 // 7 plaintext, sizing
        Step(Operation::CNV_BytesFromHexStr, 12, "Hello world!"), // 8 plaintext, filling
    };
}

// Entry n describes the call that step n of SuccessfulRun answers. Each filling call must receive
// a buffer of exactly the size its sizing call announced, already set to blanks for text or to
// zeros for bytes, so twelve zero bytes appear as 24 zeros. Both TDEA_HexMode calls get a freshly
// blanked output. Initialisers in one source file run from top to bottom, so kBlanks32 has to stay
// above this list.
const std::vector<std::string> kSuccessfulCalls = {
    "CNV_HexStrFromBytes(out=null, cap=0, in=[" + kPlaintextHex + "], len=12)",
    "CNV_HexStrFromBytes(out=\"" + std::string(24, ' ') + "\", cap=24, in=[" + kPlaintextHex + "], len=12)",
    "PAD_HexBlock(out=\"\", cap=0, in=\"" + kPlaintextHex + "\", block=8, options=0)",
    "PAD_HexBlock(out=\"" + kBlanks32 + "\", cap=32, in=\"" + kPlaintextHex + "\", block=8, options=0)",
    "TDEA_HexMode(out=\"" + kBlanks32 + "\", in=\"" + kPaddedHex + "\", key=\"" + kKeyHex +
        "\", dir=-1, mode=\"CBC\", iv=\"" + kIvHex + "\")",
    "TDEA_HexMode(out=\"" + kBlanks32 + "\", in=\"" + kCipherHex + "\", key=\"" + kKeyHex +
        "\", dir=0, mode=\"CBC\", iv=\"" + kIvHex + "\")",
    "PAD_UnpadHex(out=\"" + kBlanks32 + "\", cap=32, in=\"" + kPaddedHex + "\", block=8, options=0)",
    "CNV_BytesFromHexStr(out=scratch(00), cap=0, in=\"" + kPlaintextHex + "\")",
    "CNV_BytesFromHexStr(out=[" + std::string(24, '0') + "], cap=12, in=\"" + kPlaintextHex + "\")",
};

// The text shows the encrypting call's output as it stands, here the 32 digits of kCipherHex after
// the label.
const ShownBox kCiphertextBox{testing::Ascii("Ciphertext = " + kCipherHex), u"Encryption Output", kBoxOk};
const ShownBox kHelloBox{u"[Hello world!]", u"Decryption Output", kBoxOk};

// The constructor plays the whole round trip, so a test builds one and then only reads lib and
// boxes. The members are declared below the constructor but are already built when its body runs.
// The context is needed only during the run and ends with the constructor.
struct ScriptedRun {
    explicit ScriptedRun(const std::vector<ScriptedStep>& steps) {
        for (const ScriptedStep& step : steps) {
            lib.expect(step);
        }
        RoundTripContext context{lib, settings, boxes};
        RunHexRoundTrip(context);
    }
    testing::ScriptedLibrary lib;
    testing::FixedSettings settings;
    testing::RecordingMessageBoxes boxes;
};

// The successful run up to step `last`, which returns `result` instead.
std::vector<ScriptedStep> FailingAt(std::size_t last, std::int32_t result) {
    std::vector<ScriptedStep> steps = SuccessfulRun();
    // `last` is an index, so one more step than its value is kept: FailingAt(4, -9) leaves steps 0
    // to 4, and the encrypting call answers -9. It must not exceed 8, or resize would append
    // default-made steps instead of cutting the script. The last step keeps its scripted output;
    // only its result changes.
    steps.resize(last + 1);
    steps.back().result = result;
    return steps;
}

// The expected calls of a run that stops early: FirstCalls(5) ends with the encrypting call.
// `count` must be at most 9, because a larger one would put the end iterator past the list.
std::vector<std::string> FirstCalls(std::size_t count) {
    return {kSuccessfulCalls.begin(), kSuccessfulCalls.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(HexRoundTrip, SuccessMakesEveryCallWithItsArgumentsAndShowsTwoBoxes) {
    testing::ScriptedLibrary lib;
    testing::FixedSettings settings;
    testing::RecordingMessageBoxes boxes;
    for (const ScriptedStep& step : SuccessfulRun()) {
        lib.expect(step);
    }
    std::vector<std::size_t> callsBeforeBox;
    // The list of boxes alone cannot show when each one appeared among the library calls. This
    // hook notes how many calls had been made at each box, so it must be set before the run
    // starts.
    boxes.onShow = [&](const ShownBox&) { callsBeforeBox.push_back(lib.calls().size()); };
    RoundTripContext context{lib, settings, boxes};
    RunHexRoundTrip(context);
    EXPECT_EQ(lib.descriptions(), kSuccessfulCalls);
    EXPECT_EQ(boxes.boxes(), (std::vector<ShownBox>{kCiphertextBox, kHelloBox}));
    // The ciphertext box comes after steps 0 to 4, so the user sees it before decryption is tried.
    // The second box comes after all nine calls.
    EXPECT_EQ(callsBeforeBox, (std::vector<std::size_t>{5, 9}));
}

TEST(HexRoundTrip, EachFailureShowsItsBoxesWithFlagsZeroAndNothingAfter) {
    struct Row {
        const char* what;
        // This picks the step to change and also fixes the calls expected. A failure at step 4
        // must leave exactly five recorded calls, which shows that nothing ran after it.
        std::size_t failingStep;
        std::int32_t result;
        std::vector<ShownBox> boxes;
    };
    // Any result but 0 from TDEA_HexMode is a failure, so 3 is reported just as -9 is. From step 5
    // on, the ciphertext box has already been shown and comes first. The unpadding box gives no
    // code, and the failure boxes have no title.
    const Row rows[] = {
        {"encryption refused", 4, -9, {{u"Encryption failed. Error = -9", std::nullopt, kBoxOk}}},
        {"encryption, positive code", 4, 3, {{u"Encryption failed. Error = 3", std::nullopt, kBoxOk}}},
        {"decryption refused", 5, -4, {kCiphertextBox, {u"Decryption failed. Error = -4", std::nullopt, kBoxOk}}},
        {"unpadding refused", 6, -8, {kCiphertextBox, {u"Decryption failed", std::nullopt, kBoxOk}}},
        // A count as long as the input cannot be a success: the result would
        // be the whole decrypted hex.
        {"unpadding keeps everything", 6, 32, {kCiphertextBox, {u"Decryption failed", std::nullopt, kBoxOk}}},
        {"unpadding keeps more than everything", 6, 40, {kCiphertextBox, {u"Decryption failed", std::nullopt, kBoxOk}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedRun run(FailingAt(row.failingStep, row.result));
        EXPECT_EQ(run.boxes.boxes(), row.boxes);
        EXPECT_EQ(run.lib.descriptions(), FirstCalls(row.failingStep + 1));
    }
}

TEST(HexRoundTrip, UnpaddingToNothingIsASuccess) {
    // The unpadding result is a length, so 0 is a valid answer, unlike a negative one or one of 32
    // and more. Only steps 0 to 6 are scripted, and the seven calls checked below show that no
    // conversion to bytes is asked for.
    std::vector<ScriptedStep> steps = FailingAt(6, 0); // TextFromHex of the empty text asks nothing
    ScriptedRun run(steps);
    EXPECT_EQ(run.boxes.boxes(), (std::vector<ShownBox>{kCiphertextBox, {u"[]", u"Decryption Output", kBoxOk}}));
    EXPECT_EQ(run.lib.descriptions(), FirstCalls(7));
}

TEST(HexRoundTrip, AFailedTextFromHexShowsEmptyBrackets) {
    // Step 7 is the sizing call of the last conversion. Its code -4 reaches no box: the run still
    // ends with the decryption title, only with nothing between the brackets.
    ScriptedRun run(FailingAt(7, -4));
    EXPECT_EQ(run.boxes.boxes(), (std::vector<ShownBox>{kCiphertextBox, {u"[]", u"Decryption Output", kBoxOk}}));
}

TEST(HexRoundTrip, AFailedPaddingGoesOnWithTheEmptyText) {
    const std::string keyAndIv = "key=\"" + kKeyHex + "\", dir=-1, mode=\"CBC\", iv=\"" + kIvHex + "\")";
    {
        // The encrypting call is still made, on an empty input with an empty output.
        std::vector<ScriptedStep> steps = FailingAt(2, -4);
        // A padding whose sizing call fails makes no filling call, so the encrypting call follows
        // step 2 directly. Its own code, -5, differs from the padding's -4, which lets the box
        // show whose code is reported.
        steps.push_back(Step(Operation::TDEA_HexMode, -5));
        ScriptedRun run(steps);
        EXPECT_EQ(run.lib.descriptions().back(), "TDEA_HexMode(out=\"\", in=\"\", " + keyAndIv);
        EXPECT_EQ(run.boxes.boxes(), (std::vector<ShownBox>{{u"Encryption failed. Error = -5", std::nullopt, kBoxOk}}));
    }
    {
        // If the library accepts the empty input, the run goes on to the
        // unpadding, which gives back its empty input: a failure.
        std::vector<ScriptedStep> steps = FailingAt(3, 0);
        // Here the sizing call announced 32, but the filling call counts 0, and that count makes
        // the padded text empty. Both cipher calls then accept the empty text, and the unpadding
        // is the seventh call, at index 6.
        steps.push_back(Step(Operation::TDEA_HexMode, 0));
        steps.push_back(Step(Operation::TDEA_HexMode, 0));
        steps.push_back(Step(Operation::PAD_UnpadHex, -2));
        ScriptedRun run(steps);
        const std::vector<std::string> calls = run.lib.descriptions();
        // ASSERT rather than EXPECT, so that the test ends here instead of reading calls[6] from a
        // shorter list.
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(calls[6], "PAD_UnpadHex(out=\"\", cap=0, in=\"\", block=8, options=0)");
        EXPECT_EQ(run.boxes.boxes(), (std::vector<ShownBox>{{u"Ciphertext = ", u"Encryption Output", kBoxOk},
                                                            {u"Decryption failed", std::nullopt, kBoxOk}}));
    }
}

TEST(HexRoundTrip, AFailedPlaintextHexStillGoesToThePadding) {
    // A sizing answer of 0 means there is nothing to fill, so the padding is already the second
    // call, at index 1, and gets an empty input. The box reports the encrypting call's result,
    // since neither the hex conversion nor the padding has a box of its own.
    std::vector<ScriptedStep> steps = FailingAt(0, 0);
    steps.push_back(Step(Operation::PAD_HexBlock, -4));
    steps.push_back(Step(Operation::TDEA_HexMode, -4));
    ScriptedRun run(steps);
    EXPECT_EQ(run.lib.descriptions()[1], "PAD_HexBlock(out=\"\", cap=0, in=\"\", block=8, options=0)");
    EXPECT_EQ(run.boxes.boxes(), (std::vector<ShownBox>{{u"Encryption failed. Error = -4", std::nullopt, kBoxOk}}));
}

TEST(HexRoundTrip, TheSettingsGoToTheLibraryUnchecked) {
    // The library, not the round trip, refuses a bad key.
    testing::ScriptedLibrary lib;
    // A key of three digits and an empty IV must turn up unchanged in the recorded call.
    // ScriptedRun cannot be used here because it runs with the default settings.
    testing::FixedSettings settings(u"ABC", u"");
    testing::RecordingMessageBoxes boxes;
    std::vector<ScriptedStep> steps = FailingAt(4, -9);
    for (const ScriptedStep& step : steps) lib.expect(step);
    RoundTripContext context{lib, settings, boxes};
    RunHexRoundTrip(context);
    EXPECT_EQ(lib.descriptions().back(), "TDEA_HexMode(out=\"" + kBlanks32 + "\", in=\"" + kPaddedHex +
                                             "\", key=\"ABC\", dir=-1, mode=\"CBC\", iv=\"\")");
    EXPECT_EQ(boxes.boxes(), (std::vector<ShownBox>{{u"Encryption failed. Error = -9", std::nullopt, kBoxOk}}));
}

TEST(HexRoundTrip, TheDecryptingCallSeesTheCiphertextAsTheEncryptingCallLeftIt) {
    // Output shorter than announced: the rest of the blanks stay and go on.
    std::vector<ScriptedStep> steps = SuccessfulRun();
    // Four digits are written into a buffer of 32 blanks, so 28 blanks remain. They are not
    // trimmed, neither in the input of the decrypting call nor in the box.
    steps[4].output = "C0C1";
    steps[5].output = kPaddedHex;
    ScriptedRun run(steps);
    EXPECT_EQ(run.lib.descriptions()[5], "TDEA_HexMode(out=\"" + kBlanks32 + "\", in=\"C0C1" + std::string(28, ' ') +
                                             "\", key=\"" + kKeyHex + "\", dir=0, mode=\"CBC\", iv=\"" + kIvHex +
                                             "\")");
    EXPECT_EQ(run.boxes.boxes().at(0).text, testing::Ascii("Ciphertext = C0C1" + std::string(28, ' ')));
}

// A scripted library whose encrypting call, once it has been recorded,
// overwrites the start of the key hex, the IV hex and the mode it was given,
// as a library that used them as scratch space might.
class RewritesKeyIvAndMode : public testing::ScriptedLibrary {
public:
    // Each is written over the start of the text it belongs to. "ECB" is as long as "CBC", so a
    // mode buffer used again for the decrypting call would show up whole as mode="ECB".
    static constexpr char kKeyStart[] = "FFFF";
    static constexpr char kIvStart[] = "0000";
    static constexpr char kModeWritten[] = "ECB";

    std::int32_t TDEA_HexMode(char* output, const char* inputHex, const char* keyHex, std::int32_t direction,
                              const char* mode, const char* ivHex) override {
        // The scripted call comes first so that the recorded description holds the arguments as
        // the round trip passed them, before they are overwritten.
        const std::int32_t result = ScriptedLibrary::TDEA_HexMode(output, inputHex, keyHex, direction, mode, ivHex);
        // Only the encrypting call, direction -1, rewrites its arguments. What the decrypting call
        // then records is what the round trip kept from the first call.
        if (direction == -1) {
            Overwrite(keyHex, kKeyStart);
            Overwrite(ivHex, kIvStart);
            Overwrite(mode, kModeWritten);
        }
        return result;
    }

private:
    // The caller's copies are writable; the interface marks them read-only
    // because the real library only reads them.
    static void Overwrite(const char* text, const char* start) {
        // The shorter length wins, so the terminating zero stays in place and nothing past it is
        // touched. An empty text is left alone.
        const std::size_t count = std::min(std::strlen(text), std::strlen(start));
        // Writing through the cast is defined only when the memory itself is not const. This class
        // therefore needs a caller that passes its own buffers for key, IV and mode, not string
        // literals.
        std::memcpy(const_cast<char*>(text), start, count);
    }
};

TEST(HexRoundTrip, TheDecryptingCallSeesKeyAndIvAsTheEncryptingCallLeftThemAndAFreshMode) {
    // Settings that a test may change between clicks.
    class ChangingSettings : public Settings {
    public:
        // The public fields are read at every call, so a value assigned between two runs counts
        // from the next read on.
        Text TestKeyHex() const override { return keyHex; }
        Text TestIvHex() const override { return ivHex; }
        Text keyHex = testing::kDefaultKeyHex;
        Text ivHex = testing::kDefaultIvHex;
    } settings;
    RewritesKeyIvAndMode lib;
    testing::RecordingMessageBoxes boxes;
    RoundTripContext context{lib, settings, boxes};
    // Searches all calls recorded so far, so after the second run the list holds the first run's
    // two cipher calls as well.
    auto cipherCalls = [&lib] {
        std::vector<std::string> found;
        for (const testing::RecordedCall& call : lib.calls()) {
            if (call.operation == Operation::TDEA_HexMode) found.push_back(call.description);
        }
        return found;
    };
    // The mode is fixed at "CBC" for both directions, which is how the test demands a fresh mode
    // for decryption even though the encrypting call has overwritten its own.
    auto cipherCall = [](const std::string& in, const std::string& key, int direction, const std::string& iv) {
        return "TDEA_HexMode(out=\"" + kBlanks32 + "\", in=\"" + in + "\", key=\"" + key +
               "\", dir=" + std::to_string(direction) + ", mode=\"CBC\", iv=\"" + iv + "\")";
    };

    for (const ScriptedStep& step : SuccessfulRun()) lib.expect(step);
    RunHexRoundTrip(context);
    // Key and IV are expected to live on between the two calls: the second one starts with the
    // four digits that Overwrite left and goes on with the rest of the original.
    EXPECT_EQ(cipherCalls(), (std::vector<std::string>{
                                 cipherCall(kPaddedHex, kKeyHex, -1, kIvHex),
                                 cipherCall(kCipherHex, "FFFF" + kKeyHex.substr(4), 0, "0000" + kIvHex.substr(4)),
                             }));
    EXPECT_EQ(boxes.boxes(), (std::vector<ShownBox>{kCiphertextBox, kHelloBox}));

    // The next click reads the settings afresh: nothing of the rewritten
    // copies, nor of the settings' earlier values, carries over.
    const std::string otherKeyHex = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
    const std::string otherIvHex = "89ABCDEF01234567";
    settings.keyHex = testing::Ascii(otherKeyHex);
    settings.ivHex = testing::Ascii(otherIvHex);
    // The first run used up its nine steps, so the second needs a script of its own.
    for (const ScriptedStep& step : SuccessfulRun()) lib.expect(step);
    RunHexRoundTrip(context);
    const std::vector<std::string> calls = cipherCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2], cipherCall(kPaddedHex, otherKeyHex, -1, otherIvHex));
    EXPECT_EQ(calls[3], cipherCall(kCipherHex, "FFFF" + otherKeyHex.substr(4), 0, "0000" + otherIvHex.substr(4)));
}

TEST(HexRoundTrip, ErrorsPassToTheCaller) {
    testing::ScriptedLibrary lib;
    testing::FixedSettings settings;
    testing::RecordingMessageBoxes boxes;
    std::vector<ScriptedStep> steps = FailingAt(5, 0);
    // The decrypting step throws this error instead of returning its result, so the 0 given above
    // plays no part.
    steps.back().error = std::make_exception_ptr(LibraryUnavailable("TDEA_HexMode: not found"));
    for (const ScriptedStep& step : steps) lib.expect(step);
    RoundTripContext context{lib, settings, boxes};
    EXPECT_THROW(RunHexRoundTrip(context), LibraryUnavailable);
    // The ciphertext box was shown before the decrypting call and stays. The error itself gets no
    // box, because the caller is the one to deal with it.
    EXPECT_EQ(boxes.boxes(), std::vector<ShownBox>{kCiphertextBox});
}

TEST(HexRoundTrip, TheClickHandlerRunsOneRoundTrip) {
    testing::ScriptedLibrary lib;
    testing::FixedSettings settings;
    testing::RecordingMessageBoxes boxes;
    for (const ScriptedStep& step : SuccessfulRun()) lib.expect(step);
    RoundTripContext context{lib, settings, boxes};
    RoundTripHandlers(context).cmdDoHexTest_Click();
    // No step left over means that the handler ran the round trip to its end, and the two boxes
    // mean that it ran it once.
    EXPECT_EQ(lib.stepsLeft(), 0u);
    EXPECT_EQ(boxes.boxes(), (std::vector<ShownBox>{kCiphertextBox, kHelloBox}));
}

} // namespace
} // namespace kestrune
