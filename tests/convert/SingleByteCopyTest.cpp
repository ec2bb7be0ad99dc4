// Single-byte copies of texts for library calls and their write-back.

#include "SingleByteCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrune {
namespace {

TEST(SingleByteCopy, IsZeroTerminatedAndComesBackAtFullLength) {
    Text variable = u"0A\u20AC ";
    SingleByteCopy copy(variable);
    EXPECT_EQ(std::string(copy.data()), "0A\x80 ");
    EXPECT_EQ(copy.data()[4], '\0');

    // A zero written inside does not shorten what comes back.
    copy.data()[0] = 'Z';
    copy.data()[1] = '\0';
    copy.restore();
    EXPECT_EQ(variable, Text(u"Z\0\u20AC ", 4));
}

TEST(SingleByteCopy, ComesBackAtTheLengthOfTheCopy) {
    // A surrogate pair is one character, so its copy is one byte shorter.
    Text variable = u"A\U0001F600";
    SingleByteCopy copy(variable);
    copy.restore();
    EXPECT_EQ(variable, u"A?");
}

TEST(WithSingleByteCopies, PassesCopiesInOrderAndWritesVariablesBack) {
    Text output = u"    ";
    Text input = u"0a\u00E9";
    std::vector<std::string> seen;
    const int result = WithSingleByteCopies(
        [&](char* out, char* in, char* mode) {
            seen = {out, in, mode};
            std::memcpy(out, "0A0B", 4);
            in[0] = 'X';
            mode[0] = 'x'; // written into the literal's copy, which is dropped
            return 7;
        },
        output, input, TextLiteral{u"CBC"});
    EXPECT_EQ(result, 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"    ", "0a\xE9", "CBC"}));
    EXPECT_EQ(output, u"0A0B");
    EXPECT_EQ(input, u"Xa\u00E9");
}

TEST(WithSingleByteCopies, EmptyTextsPassAsEmptyStrings) {
    Text empty;
    const bool bothEmpty =
        WithSingleByteCopies([](char* a, char* b) { return a != nullptr && b != nullptr && *a == '\0' && *b == '\0'; },
                             empty, TextLiteral{u""});
    EXPECT_TRUE(bothEmpty);
    EXPECT_TRUE(empty.empty());
}

TEST(WithSingleByteCopies, AThrowingCallChangesNoVariable) {
    Text variable = u"AB";
    EXPECT_THROW(WithSingleByteCopies(
                     [](char* text) -> int {
                         text[0] = 'Z';
                         throw std::runtime_error("library unavailable");
                     },
                     variable),
                 std::runtime_error);
    EXPECT_EQ(variable, u"AB");
}

} // namespace
} // namespace kestrune
