// HexFromBytes, HexFromText, BytesFromHex and TextFromHex against a scripted
// library: the exact sizing and filling calls, every failure result, the
// cases that make no call, short writes, and which errors are trapped.

#include "HexWrappers.h"

#include "ImpossibleLibraryResult.h"
#include "LibraryUnavailable.h"
#include "ScriptedLibrary.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrune {
namespace {

using testing::Operation;
using testing::ScriptedLibrary;
using Calls = std::vector<std::string>;

// One byte needs a leading zero in hex and the other is above 0x7F, so a dropped digit or a sign
// extension would show in the recorded calls.
const Bytes kTwoBytes{0x0A, 0xFF};
// The sizing call: a null buffer with capacity 0 asks only how many digits are needed, two for
// each input byte.
const std::string kSizingHexOfTwo = "CNV_HexStrFromBytes(out=null, cap=0, in=[0AFF], len=2)";
// The filling call: the buffer arrives as four spaces, and its capacity is exactly the announced
// 4, with no place counted for a terminator.
const std::string kFillingHexOfTwo = "CNV_HexStrFromBytes(out=\"    \", cap=4, in=[0AFF], len=2)";

// A failing result at the first (sizing) or second (filling) call.
struct FailureRow {
    // Counted from 1. It is also the number of calls a test expects to see, because a wrapper
    // stops at the first failure.
    int failingCall;
    std::int32_t result;
};
// Zero is a failure just as negative results are, and the value of a negative result makes no
// difference.
const FailureRow kFailures[] = {{1, 0}, {1, -1}, {1, -3}, {2, 0}, {2, -3}, {2, -999}};

// Scripts CNV_HexStrFromBytes to fail as `row` says for two input bytes: a
// failing filling call follows a sizing call of 4 and first writes `digits`.
void ScriptHexOfTwoBytesFailing(ScriptedLibrary& lib, const FailureRow& row, const char* digits) {
    if (row.failingCall == 1) {
        lib.expect(Operation::CNV_HexStrFromBytes).returns(row.result);
    } else {
        lib.expect(Operation::CNV_HexStrFromBytes).returns(4);
        // The digits are written although the call fails, so a wrapper that trusted the buffer and
        // not the result would return them. For {2, 0} the script is 4, then the digits with
        // result 0.
        lib.expect(Operation::CNV_HexStrFromBytes).writes(digits).returns(row.result);
    }
}

// ---- HexFromBytes ----------------------------------------------------------

TEST(HexFromBytes, SizesThenFillsAndLeavesTheBytesAlone) {
    ScriptedLibrary lib;
    lib.expect(Operation::CNV_HexStrFromBytes).returns(4);
    lib.expect(Operation::CNV_HexStrFromBytes).writes("0AFF").returns(4);
    const Bytes bytes = kTwoBytes;
    EXPECT_EQ(HexFromBytes(lib, bytes), u"0AFF");
    EXPECT_EQ(lib.descriptions(), (Calls{kSizingHexOfTwo, kFillingHexOfTwo}));
    EXPECT_EQ(bytes, kTwoBytes);
}

TEST(HexFromBytes, AnArrayWithNoElementsMakesNoCall) {
    ScriptedLibrary lib;
    // Nothing is scripted: the wrapper must decide on the empty input before it turns to the
    // library.
    EXPECT_EQ(HexFromBytes(lib, Bytes{}), u"");
    EXPECT_TRUE(lib.calls().empty());
}

TEST(HexFromBytes, AFailingResultAtEitherCallGivesTheEmptyText) {
    for (const FailureRow& row : kFailures) {
        SCOPED_TRACE(::testing::Message() << "call " << row.failingCall << " returns " << row.result);
        ScriptedLibrary lib;
        ScriptHexOfTwoBytesFailing(lib, row, "0AFF");
        EXPECT_EQ(HexFromBytes(lib, kTwoBytes), u"");
        // After a failed sizing call there must be no filling call, so a row with failingCall 1
        // records one call and the others two.
        EXPECT_EQ(lib.calls().size(), static_cast<std::size_t>(row.failingCall));
    }
}

TEST(HexFromBytes, KeepsOnlyWhatTheFillingCallReports) {
    struct Row {
        // The filling call writes all four digits in each row, so only this count decides what is
        // kept: 3 gives 0AF, 4 gives 0AFF, and 5 is one more than the buffer holds.
        std::int32_t reported;
        Text kept;
    };
    // Fewer than announced keeps the leftmost; more than the buffer is an
    // impossible result, which this wrapper too turns into the empty text.
    const Row rows[] = {{1, u"0"}, {3, u"0AF"}, {4, u"0AFF"}, {5, u""}, {0x7FFFFFFF, u""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reported);
        ScriptedLibrary lib;
        lib.expect(Operation::CNV_HexStrFromBytes).returns(4);
        lib.expect(Operation::CNV_HexStrFromBytes).writes("0AFF").returns(row.reported);
        EXPECT_EQ(HexFromBytes(lib, kTwoBytes), row.kept);
    }
}

TEST(HexFromBytes, TrapsEveryError) {
    const std::exception_ptr errors[] = {
        std::make_exception_ptr(std::bad_alloc{}),
        std::make_exception_ptr(LibraryUnavailable("libtqVelmora.so: not found")),
        std::make_exception_ptr(42), // not even a std::exception
    };
    for (int failingCall : {1, 2}) {
        for (const std::exception_ptr& error : errors) {
            SCOPED_TRACE(failingCall);
            ScriptedLibrary lib;
            // To reach the filling call, the sizing call before it has to succeed.
            if (failingCall == 2) {
                lib.expect(Operation::CNV_HexStrFromBytes).returns(4);
            }
            // The field is set directly because the errors are already exception_ptrs, one of them
            // holding a plain int.
            lib.expect(Operation::CNV_HexStrFromBytes).error = error;
            // A value the wrapper would not return, so the empty text checked below must come from
            // the call and not from the initialisation.
            Text result = u"unset";
            EXPECT_NO_THROW(result = HexFromBytes(lib, kTwoBytes));
            EXPECT_EQ(result, u"");
        }
    }
}

// ---- HexFromText -----------------------------------------------------------

TEST(HexFromText, AsksForTheHexOfTheSingleByteForm) {
    ScriptedLibrary lib;
    // The text has five UTF-16 units but only four bytes: 48, E9, 80 and one 3F, the question mark
    // that stands for the whole surrogate pair. Four bytes make eight digits.
    lib.expect(Operation::CNV_HexStrFromBytes).returns(8);
    lib.expect(Operation::CNV_HexStrFromBytes).writes("48E9803F").returns(8);
    const Text text = u"H\u00E9\u20AC\U0001F600"; // H é € and an emoji outside the code page
    EXPECT_EQ(HexFromText(lib, text), u"48E9803F");
    EXPECT_EQ(lib.descriptions(), (Calls{"CNV_HexStrFromBytes(out=null, cap=0, in=[48E9803F], len=4)",
                                         "CNV_HexStrFromBytes(out=\"        \", cap=8, in=[48E9803F], len=4)"}));
    EXPECT_EQ(text, u"H\u00E9\u20AC\U0001F600");
}

TEST(HexFromText, TheEmptyTextMakesNoCall) {
    ScriptedLibrary lib;
    EXPECT_EQ(HexFromText(lib, u""), u"");
    EXPECT_TRUE(lib.calls().empty());
}

TEST(HexFromText, AFailingResultAtEitherCallGivesTheEmptyText) {
    for (const FailureRow& row : kFailures) {
        SCOPED_TRACE(::testing::Message() << "call " << row.failingCall << " returns " << row.result);
        ScriptedLibrary lib;
        // AB becomes the two bytes 41 and 42, so the script for two input bytes fits here too.
        ScriptHexOfTwoBytesFailing(lib, row, "4142");
        EXPECT_EQ(HexFromText(lib, u"AB"), u"");
        EXPECT_EQ(lib.calls().size(), static_cast<std::size_t>(row.failingCall));
    }
}

TEST(HexFromText, KeepsOnlyWhatTheFillingCallReports) {
    ScriptedLibrary lib;
    lib.expect(Operation::CNV_HexStrFromBytes).returns(4);
    // Two of the four announced digits are reported, so the text is cut to 41 and the spaces left
    // in the buffer do not come through.
    lib.expect(Operation::CNV_HexStrFromBytes).writes("41").returns(2);
    EXPECT_EQ(HexFromText(lib, u"AB"), u"41");

    // More than the buffer: nothing is kept, the impossible result passes on.
    ScriptedLibrary overReporting;
    overReporting.expect(Operation::CNV_HexStrFromBytes).returns(4);
    overReporting.expect(Operation::CNV_HexStrFromBytes).writes("4142").returns(5);
    EXPECT_THROW(HexFromText(overReporting, u"AB"), ImpossibleLibraryResult);
}

TEST(HexFromText, LetsErrorsPass) {
    ScriptedLibrary lib;
    // Unlike HexFromBytes, this wrapper traps nothing. The sizing call is tried here and the
    // filling call below.
    lib.expect(Operation::CNV_HexStrFromBytes).throws(LibraryUnavailable("libtqVelmora.so: not found"));
    EXPECT_THROW(HexFromText(lib, u"AB"), LibraryUnavailable);

    ScriptedLibrary filling;
    filling.expect(Operation::CNV_HexStrFromBytes).returns(4);
    filling.expect(Operation::CNV_HexStrFromBytes).throws(std::bad_alloc{});
    EXPECT_THROW(HexFromText(filling, u"AB"), std::bad_alloc);
}

// ---- BytesFromHex ----------------------------------------------------------

TEST(BytesFromHex, SizesWithAScratchValueThenFills) {
    ScriptedLibrary lib;
    lib.expect(Operation::CNV_BytesFromHexStr).returns(2);
    lib.expect(Operation::CNV_BytesFromHexStr).writes("\x0A\xFF").returns(2);
    // Not const, because BytesFromHex writes the library's copy of the input back into the
    // caller's text.
    Text hex = u"0aFF";
    EXPECT_EQ(BytesFromHex(lib, hex), kTwoBytes);
    // Sizing passes a one-byte scratch value with capacity 0, not null as in the other direction.
    // The array for filling starts zeroed, and the lower-case digits reach the library unchanged.
    EXPECT_EQ(lib.descriptions(), (Calls{"CNV_BytesFromHexStr(out=scratch(00), cap=0, in=\"0aFF\")",
                                         "CNV_BytesFromHexStr(out=[0000], cap=2, in=\"0aFF\")"}));
    EXPECT_EQ(hex, u"0aFF");
}

TEST(BytesFromHex, TheEmptyTextGoesToTheLibraryLikeAnyOther) {
    ScriptedLibrary lib;
    // Zero counts as a failure, so no filling call follows. The wrappers HexFromText and
    // TextFromHex return before any call on empty input.
    lib.expect(Operation::CNV_BytesFromHexStr).returns(0);
    Text hex;
    EXPECT_TRUE(BytesFromHex(lib, hex).empty());
    EXPECT_EQ(lib.descriptions(), (Calls{"CNV_BytesFromHexStr(out=scratch(00), cap=0, in=\"\")"}));
}

TEST(BytesFromHex, AFailingResultAtEitherCallGivesNoElements) {
    for (const FailureRow& row : kFailures) {
        SCOPED_TRACE(::testing::Message() << "call " << row.failingCall << " returns " << row.result);
        ScriptedLibrary lib;
        if (row.failingCall == 1) {
            lib.expect(Operation::CNV_BytesFromHexStr).returns(row.result);
        } else {
            lib.expect(Operation::CNV_BytesFromHexStr).returns(2);
            lib.expect(Operation::CNV_BytesFromHexStr).writes("\x0A\xFF").returns(row.result);
        }
        Text hex = u"0AFF";
        EXPECT_TRUE(BytesFromHex(lib, hex).empty());
        EXPECT_EQ(lib.calls().size(), static_cast<std::size_t>(row.failingCall));
        // The scripted library left its copy alone, so writing it back changes nothing, even after
        // a failure.
        EXPECT_EQ(hex, u"0AFF");
    }
}

TEST(BytesFromHex, KeepsOnlyTheBytesTheFillingCallReports) {
    struct Row {
        // The array has room for three and all three bytes are written. A report of 1 must still
        // shorten the result to the single byte 01.
        std::int32_t reported;
        Bytes kept;
    };
    const Row rows[] = {{1, {0x01}}, {2, {0x01, 0x02}}, {3, {0x01, 0x02, 0x03}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reported);
        ScriptedLibrary lib;
        lib.expect(Operation::CNV_BytesFromHexStr).returns(3);
        lib.expect(Operation::CNV_BytesFromHexStr).writes("\x01\x02\x03").returns(row.reported);
        Text hex = u"010203";
        EXPECT_EQ(BytesFromHex(lib, hex), row.kept);
    }
}

TEST(BytesFromHex, MoreThanTheArrayIsAnImpossibleResultThatNamesTheCall) {
    // The smallest count that no longer fits into three bytes, and the largest that the result
    // type can hold.
    for (std::int32_t reported : {4, 0x7FFFFFFF}) {
        SCOPED_TRACE(reported);
        ScriptedLibrary lib;
        lib.expect(Operation::CNV_BytesFromHexStr).returns(3);
        lib.expect(Operation::CNV_BytesFromHexStr).writes("\x01\x02\x03").returns(reported);
        Text hex = u"010203";
        try {
            // Must throw; reaching the next line means that the excess count was accepted.
            BytesFromHex(lib, hex);
            ADD_FAILURE() << "no error";
        } catch (const ImpossibleLibraryResult& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The library tqVelmora gave an impossible result: CNV_BytesFromHexStr reported " +
                          std::to_string(reported) + " bytes written into room for 3.");
        }
    }
}

TEST(BytesFromHex, TheCallerSeesEachCopyAsTheLibraryLeftIt) {
    // A library that writes into its input: the caller's hex is replaced by the
    // copy after the sizing call, and the filling call gets a fresh copy of it.
    ScriptedLibrary lib;
    // The scripted write replaces only the leading characters: X turns 0AFF into XAFF, which the
    // filling call receives, and XY turns that into XYFF, which the caller ends up with.
    lib.expect(Operation::CNV_BytesFromHexStr).writesInput("X").returns(2);
    lib.expect(Operation::CNV_BytesFromHexStr).writesInput("XY").returns(2);
    Text hex = u"0AFF";
    EXPECT_EQ(BytesFromHex(lib, hex).size(), 2u);
    EXPECT_EQ(lib.descriptions()[1], "CNV_BytesFromHexStr(out=[0000], cap=2, in=\"XAFF\")");
    EXPECT_EQ(hex, u"XYFF");
}

TEST(BytesFromHex, ACharacterOutsideTheCodePageComesBackAsItsCopy) {
    ScriptedLibrary lib;
    // The copy is written back even though the call failed: the Cyrillic letter has no byte in the
    // code page, so the caller's text changes from two characters to 0 and a question mark.
    lib.expect(Operation::CNV_BytesFromHexStr).returns(-4);
    Text hex = u"0\u0416";
    EXPECT_TRUE(BytesFromHex(lib, hex).empty());
    EXPECT_EQ(lib.descriptions(), (Calls{"CNV_BytesFromHexStr(out=scratch(00), cap=0, in=\"0?\")"}));
    EXPECT_EQ(hex, u"0?");
}

TEST(BytesFromHex, LetsErrorsPass) {
    ScriptedLibrary lib;
    lib.expect(Operation::CNV_BytesFromHexStr).throws(LibraryUnavailable("CNV_BytesFromHexStr: not found"));
    Text hex = u"0A";
    EXPECT_THROW(BytesFromHex(lib, hex), LibraryUnavailable);

    ScriptedLibrary filling;
    // One byte announced for the two digits, so that the error comes from the filling call.
    filling.expect(Operation::CNV_BytesFromHexStr).returns(1);
    filling.expect(Operation::CNV_BytesFromHexStr).throws(std::bad_alloc{});
    EXPECT_THROW(BytesFromHex(filling, hex), std::bad_alloc);
}

// ---- TextFromHex -----------------------------------------------------------

TEST(TextFromHex, DecodesThroughBytesFromHex) {
    ScriptedLibrary lib;
    lib.expect(Operation::CNV_BytesFromHexStr).returns(3);
    // The bytes 48, E9 and 80 are decoded through the code page, where 80 is the euro sign and not
    // the control character U+0080.
    lib.expect(Operation::CNV_BytesFromHexStr).writes("H\xE9\x80").returns(3);
    EXPECT_EQ(TextFromHex(lib, u"48E980"), u"H\u00E9\u20AC");
    EXPECT_EQ(lib.descriptions(), (Calls{"CNV_BytesFromHexStr(out=scratch(00), cap=0, in=\"48E980\")",
                                         "CNV_BytesFromHexStr(out=[000000], cap=3, in=\"48E980\")"}));
}

TEST(TextFromHex, TheEmptyTextMakesNoCall) {
    ScriptedLibrary lib;
    EXPECT_EQ(TextFromHex(lib, u""), u"");
    // The check for empty input comes before BytesFromHex, which on its own would have made a
    // sizing call.
    EXPECT_TRUE(lib.calls().empty());
}

TEST(TextFromHex, FailureGivesTheEmptyTextAndLeavesTheCallersTextAlone) {
    for (const FailureRow& row : kFailures) {
        SCOPED_TRACE(::testing::Message() << "call " << row.failingCall << " returns " << row.result);
        ScriptedLibrary lib;
        if (row.failingCall == 1) {
            // The library overwrites both characters of its input. BytesFromHex would hand that
            // back to its caller, so TextFromHex must give it a text of its own and not the one it
            // received.
            lib.expect(Operation::CNV_BytesFromHexStr).writesInput("ZZ").returns(row.result);
        } else {
            // The two digits 41 stand for one byte, hence a sizing result of 1.
            lib.expect(Operation::CNV_BytesFromHexStr).returns(1);
            lib.expect(Operation::CNV_BytesFromHexStr).writesInput("ZZ").returns(row.result);
        }
        const Text hex = u"41";
        EXPECT_EQ(TextFromHex(lib, hex), u"");
        EXPECT_EQ(hex, u"41");
    }
}

TEST(TextFromHex, LetsErrorsPass) {
    ScriptedLibrary lib;
    // Only failing results become the empty text; an exception passes through both TextFromHex and
    // BytesFromHex.
    lib.expect(Operation::CNV_BytesFromHexStr).throws(std::bad_alloc{});
    EXPECT_THROW(TextFromHex(lib, u"41"), std::bad_alloc);
}

} // namespace
} // namespace kestrune
