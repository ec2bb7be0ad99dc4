// PadHexToBlocks and UnpadHexBlocks against a scripted library: the exact
// calls, what is kept of their outputs, failures, and what the caller's
// variables hold afterwards.

#include "HexWrappers.h"

#include "LibraryUnavailable.h"
#include "ScriptedLibrary.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace kestrune {
namespace {

using testing::Operation;
using testing::ScriptedLibrary;
using Calls = std::vector<std::string>;

// The blank output buffer for one padded block of 8 bytes, at two digits per byte.
const std::string kBlanks16(16, ' ');

// ---- PadHexToBlocks --------------------------------------------------------

TEST(PadHexToBlocks, SizesWithTheEmptyTextThenFills) {
    ScriptedLibrary lib;
    lib.expect(Operation::PAD_HexBlock).returns(16);
    // One data byte and seven bytes of 07 fill a block of 8, which makes 16 digits.
    lib.expect(Operation::PAD_HexBlock).writes("0A07070707070707").returns(16);
    const Text hex = u"0A";
    const std::int32_t block = 8;
    EXPECT_EQ(PadHexToBlocks(lib, hex, block), u"0A07070707070707");
    EXPECT_EQ(lib.descriptions(),
              (Calls{"PAD_HexBlock(out=\"\", cap=0, in=\"0A\", block=8, options=0)",
                     "PAD_HexBlock(out=\"" + kBlanks16 + "\", cap=16, in=\"0A\", block=8, options=0)"}));
    EXPECT_EQ(hex, u"0A");
    EXPECT_EQ(block, 8);
}

// Empty input is not a special case, because padding it yields a whole block. Returning early
// would lose the eight 08 bytes.
TEST(PadHexToBlocks, TheEmptyTextStillGoesToTheLibrary) {
    ScriptedLibrary lib;
    lib.expect(Operation::PAD_HexBlock).returns(16);
    lib.expect(Operation::PAD_HexBlock).writes("0808080808080808").returns(16);
    EXPECT_EQ(PadHexToBlocks(lib, u"", 8), u"0808080808080808");
    EXPECT_EQ(lib.descriptions()[0], "PAD_HexBlock(out=\"\", cap=0, in=\"\", block=8, options=0)");
}

TEST(PadHexToBlocks, AFailingResultAtEitherCallGivesTheEmptyText) {
    struct Row {
        int failingCall;
        std::int32_t result;
    };
    // Zero is a failure for padding at either call, since even empty input grows to a block.
    // UnpadHexBlocks treats zero as success.
    const Row rows[] = {{1, 0}, {1, -4}, {1, -6}, {2, 0}, {2, -3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "call " << row.failingCall << " returns " << row.result);
        ScriptedLibrary lib;
        if (row.failingCall == 1) {
            lib.expect(Operation::PAD_HexBlock).returns(row.result);
        } else {
            lib.expect(Operation::PAD_HexBlock).returns(16);
            // The complete padded text is written before the failure, so a wrapper that looked
            // only at the buffer would wrongly return it.
            lib.expect(Operation::PAD_HexBlock).writes("0A07070707070707").returns(row.result);
        }
        EXPECT_EQ(PadHexToBlocks(lib, u"0A", 8), u"");
        EXPECT_EQ(lib.calls().size(), static_cast<std::size_t>(row.failingCall));
    }
}

// N is the length announced by the sizing call. The filling result is checked only for being
// positive and never shortens or lengthens the text, unlike in HexFromBytes.
TEST(PadHexToBlocks, KeepsAllNCharactersWhateverPositiveValueTheFillingCallReturns) {
    for (std::int32_t reported : {1, 2, 15, 16, 17, 0x7FFFFFFF}) {
        SCOPED_TRACE(reported);
        ScriptedLibrary lib;
        lib.expect(Operation::PAD_HexBlock).returns(16);
        // Only 8 of the 16 characters are written, so the eight trailing blanks in the expected
        // text prove that the whole buffer is kept, even when 1 is reported.
        lib.expect(Operation::PAD_HexBlock).writes("0A070707").returns(reported);
        EXPECT_EQ(PadHexToBlocks(lib, u"0A", 8), u"0A070707        ");
    }
}

TEST(PadHexToBlocks, NeverChangesTheCallersTextOrBlockLength) {
    // The library writes into its input copy at both calls; the second call
    // sees the copy as the first left it, the caller never does.
    ScriptedLibrary lib;
    // "X" turns the copy "0A" into "XA". The same copy serves both calls, so the second one sees
    // "XA", while the caller's variable is left out of it.
    lib.expect(Operation::PAD_HexBlock).writesInput("X").returns(16);
    lib.expect(Operation::PAD_HexBlock).writesInput("Y").returns(16);
    Text hex = u"0A";
    // Other than the usual 8, so the recorded call shows that the block length is passed on and
    // not fixed. The scripted 16 need not fit it.
    std::int32_t block = 3;
    EXPECT_EQ(PadHexToBlocks(lib, hex, block).size(), 16u);
    EXPECT_EQ(lib.descriptions()[1], "PAD_HexBlock(out=\"" + kBlanks16 + "\", cap=16, in=\"XA\", block=3, options=0)");
    EXPECT_EQ(hex, u"0A");
    EXPECT_EQ(block, 3);
}

TEST(PadHexToBlocks, LetsErrorsPass) {
    ScriptedLibrary lib;
    lib.expect(Operation::PAD_HexBlock).throws(LibraryUnavailable("PAD_HexBlock: not found"));
    EXPECT_THROW(PadHexToBlocks(lib, u"0A", 8), LibraryUnavailable);

    // The sizing call succeeds here, so this covers an exception raised by the filling call.
    ScriptedLibrary filling;
    filling.expect(Operation::PAD_HexBlock).returns(16);
    filling.expect(Operation::PAD_HexBlock).throws(std::bad_alloc{});
    EXPECT_THROW(PadHexToBlocks(filling, u"0A", 8), std::bad_alloc);
}

// ---- UnpadHexBlocks --------------------------------------------------------

TEST(UnpadHexBlocks, OneCallWithBlanksAsLongAsTheInput) {
    ScriptedLibrary lib;
    lib.expect(Operation::PAD_UnpadHex).writes("0A").returns(2);
    Text hex = u"0A07070707070707";
    const std::int32_t block = 8;
    EXPECT_EQ(UnpadHexBlocks(lib, hex, block), u"0A");
    EXPECT_EQ(lib.descriptions(),
              (Calls{"PAD_UnpadHex(out=\"" + kBlanks16 + "\", cap=16, in=\"0A07070707070707\", block=8, options=0)"}));
    EXPECT_EQ(hex, u"0A07070707070707");
    EXPECT_EQ(block, 8);
}

TEST(UnpadHexBlocks, KeepsTheLeftmostRCharacters) {
    struct Row {
        std::int32_t r;
        Text kept;
    };
    // 0 is success and keeps nothing; more than the buffer keeps all of it.
    const Row rows[] = {{0, u""}, {1, u"A"}, {4, u"ABCD"}, {6, u"ABCD  "}, {7, u"ABCD  "}, {0x7FFFFFFF, u"ABCD  "}};
    // The input has 6 characters, so the buffer starts as 6 blanks and "ABCD" leaves two of them.
    // A result of 4 cuts them off, 6 keeps them, and 7 is held to 6.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.r);
        ScriptedLibrary lib;
        lib.expect(Operation::PAD_UnpadHex).writes("ABCD").returns(row.r);
        Text hex = u"ABCD02";
        EXPECT_EQ(UnpadHexBlocks(lib, hex, 8), row.kept);
    }
}

// A failure does not give the empty text as in PadHexToBlocks. The output "0A" is dropped, and
// both the result and the caller's variable take the input copy with "ZZ" written over its start.
TEST(UnpadHexBlocks, ANegativeResultGivesTheInputAsTheLibraryLeftIt) {
    for (std::int32_t r : {-1, -8, -999}) {
        SCOPED_TRACE(r);
        ScriptedLibrary lib;
        lib.expect(Operation::PAD_UnpadHex).writes("0A").writesInput("ZZ").returns(r);
        Text hex = u"0A07070707070707";
        EXPECT_EQ(UnpadHexBlocks(lib, hex, 8), u"ZZ07070707070707");
        EXPECT_EQ(hex, u"ZZ07070707070707");
    }
}

// Each path ends in the same place: -8 returns the empty input, 0 keeps nothing, and 5 is held to
// a buffer of length 0. The call is still made.
TEST(UnpadHexBlocks, TheEmptyTextGivesTheEmptyTextWhateverTheLibraryReturns) {
    for (std::int32_t r : {-8, 0, 5}) {
        SCOPED_TRACE(r);
        ScriptedLibrary lib;
        lib.expect(Operation::PAD_UnpadHex).returns(r);
        Text hex;
        EXPECT_EQ(UnpadHexBlocks(lib, hex, 8), u"");
        EXPECT_EQ(lib.descriptions(), (Calls{"PAD_UnpadHex(out=\"\", cap=0, in=\"\", block=8, options=0)"}));
    }
}

TEST(UnpadHexBlocks, LetsErrorsPass) {
    ScriptedLibrary lib;
    lib.expect(Operation::PAD_UnpadHex).throws(std::bad_alloc{});
    Text hex = u"0A07070707070707";
    EXPECT_THROW(UnpadHexBlocks(lib, hex, 8), std::bad_alloc);
    // An error leaves the caller's hex whole, so it can still be used after the exception is
    // caught.
    EXPECT_EQ(hex, u"0A07070707070707");
}

} // namespace
} // namespace kestrune
