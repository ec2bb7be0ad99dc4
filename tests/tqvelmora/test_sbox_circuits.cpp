// The generated S-box circuits, and the library's S-box values, against the
// standard's tables as typed here: each circuit runs once on words whose bit
// i is input i's bit, so its four output words are its whole truth table
// over the 64 inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "des_sbox_circuits.h"
#include "des_sbox_values.h"

namespace tqvtest {
namespace {

// S1..S8 of FIPS 46-3, appendix 1 (the same in NIST SP 800-67), typed from
// the standard in hexadecimal, one string per row, a digit per column, so
// that they share no slip with the library's decimal copy.
const char* const kStandardRows[8][4] = {
    {"e4d12fb83a6c5907", "0f74e2d1a6cb9538", "41e8d62bfc973a50", "fc8249175b3ea06d"},
    {"f18e6b34972dc05a", "3d47f28ec01a69b5", "0e7ba4d158c6932f", "d8a13f42b67c05e9"},
    {"a09e63f51dc7b428", "d709346a285ecbf1", "d6498f30b12c5ae7", "1ad069874fe3b52c"},
    {"7de3069a1285bc4f", "d8b56f03472c1ae9", "a690cb7df13e5284", "3f06a1d8945bc72e"},
    {"2c417ab6853fd0e9", "eb2c47d150fa3986", "421bad78f9c5630e", "b8c71e2d6f09a453"},
    {"c1af92680d34e75b", "af427c9561de0b38", "9ef528c3704a1db6", "432c95fabe17608d"},
    {"4b2ef08d3c975a61", "d0b7491ae35c2f86", "14bdc37eaf680592", "6bd814a7950fe23c"},
    {"d2846fb1a93e50c7", "1fd8a374c56b0e92", "7b419ce206adf358", "21e74a8dfc90356b"},
};

// The standard's entry of box `box` (0-based) for a six-bit input whose bit
// 5 is the box's first input: the row is the first and last bits, the
// column the middle four.
int standard_sbox(int box, int input) {
    const int row = ((input >> 4) & 2) | (input & 1), column = (input >> 1) & 15;
    const char digit = kStandardRows[box][row][column];
    return digit <= '9' ? digit - '0' : digit - 'a' + 10;
}

// The library's one copy of the values, which its kernels and the circuit
// generator read, is the standard's.
TEST(SboxValues, AreTheStandardsTables) {
    for (int box = 0; box < 8; ++box)
        for (int input = 0; input < 64; ++input)
            EXPECT_EQ(standard_sbox(box, input), tqv::des::sbox::sbox_value(box, input))
                << "S" << box + 1 << ", input " << input;
}

using Word = std::uint64_t;

struct TruthTableGates {
    static Word and_(Word a, Word b) { return a & b; }
    static Word or_(Word a, Word b) { return a | b; }
    static Word xor_(Word a, Word b) { return a ^ b; }
    static Word andnot(Word a, Word b) { return ~a & b; }
    static Word not_(Word a) { return ~a; }
    template <int imm>
    static Word lut(Word a, Word b, Word c) {
        Word out = 0;
        for (int p = 0; p < 8; ++p)
            if ((imm >> p) & 1) out |= ((p & 4) ? a : ~a) & ((p & 2) ? b : ~b) & ((p & 1) ? c : ~c);
        return out;
    }
};

using Circuit = void (*)(Word, Word, Word, Word, Word, Word, Word&, Word&, Word&, Word&);

// Input bit k (0 = the first of six) of every input value i, as a word.
Word input_word(int k) {
    Word w = 0;
    for (int i = 0; i < 64; ++i)
        if ((i >> (5 - k)) & 1) w |= Word{1} << i;
    return w;
}

struct Case {
    const char* name;
    int box;
    Circuit circuit;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SboxCircuits : public ::testing::TestWithParam<Case> {};

// Output word y[0..3] against box `box` on every input.
void expect_box(int box, const Word (&y)[4]) {
    for (int i = 0; i < 64; ++i) {
        int got = 0;
        for (int j = 0; j < 4; ++j) got = (got << 1) | static_cast<int>((y[j] >> i) & 1);
        EXPECT_EQ(standard_sbox(box, i), got) << "S" << box + 1 << ", input " << i;
    }
}

TEST_P(SboxCircuits, MatchTheStandardsTableOnAll64Inputs) {
    Word y[4];
    GetParam().circuit(input_word(0), input_word(1), input_word(2), input_word(3), input_word(4), input_word(5), y[0],
                       y[1], y[2], y[3]);
    expect_box(GetParam().box, y);
}

// The two-box functions, each box's inputs given in a different order of
// lanes (the second box's reversed), so that a mix-up of the two boxes'
// signals shows.
using PairCircuit = void (*)(const Word (&)[12], Word (&)[8]);

struct PairCase {
    const char* name;
    int first;
    PairCircuit circuit;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

Word reversed(Word w) {
    Word r = 0;
    for (int i = 0; i < 64; ++i) r |= ((w >> i) & 1) << (63 - i);
    return r;
}

class SboxPairCircuits : public ::testing::TestWithParam<PairCase> {};

TEST_P(SboxPairCircuits, MatchTheStandardsTablesOfBothBoxes) {
    Word x[12], y[8];
    for (int k = 0; k < 6; ++k) {
        x[k] = input_word(k);
        x[6 + k] = reversed(input_word(k));
    }
    GetParam().circuit(x, y);
    const Word first[4] = {y[0], y[1], y[2], y[3]};
    const Word second[4] = {reversed(y[4]), reversed(y[5]), reversed(y[6]), reversed(y[7])};
    expect_box(GetParam().first, first);
    expect_box(GetParam().first + 1, second);
}

// The whole-round functions for 16 registers: every box's inputs given in
// its own order of lanes (box b's rotated by 8b), each output taken once.
Word rotated(Word w, int by) { return by == 0 ? w : (w << by) | (w >> (64 - by)); }

struct RoundInputs {
    template <int kBox>
    Word get(int m) const {
        return rotated(input_word(m), 8 * kBox);
    }
};

struct RoundOutputs {
    Word (*y)[8][4];
    int (*puts)[8][4];
    template <int kBox>
    void put(int j, Word v) const {
        (*y)[kBox][j] = rotated(v, (64 - 8 * kBox) % 64);
        ++(*puts)[kBox][j];
    }
};

using RoundCircuit = void (*)(const RoundInputs&, const RoundOutputs&);

struct RoundCase {
    const char* name;
    RoundCircuit circuit;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class SboxRoundCircuits : public ::testing::TestWithParam<RoundCase> {};

TEST_P(SboxRoundCircuits, ComputeEveryBoxOnAll64Inputs) {
    Word y[8][4] = {};
    int puts[8][4] = {};
    GetParam().circuit(RoundInputs{}, RoundOutputs{&y, &puts});
    for (int box = 0; box < 8; ++box) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(1, puts[box][j]) << "S" << box + 1 << ", output " << j + 1;
        expect_box(box, y[box]);
    }
}

namespace c = tqv::des::circuits;
using G = TruthTableGates;

INSTANTIATE_TEST_SUITE_P(
    Generated, SboxCircuits,
    ::testing::Values(Case{"S1_gates", 0, c::s1_gates<G, Word>}, Case{"S2_gates", 1, c::s2_gates<G, Word>},
                      Case{"S3_gates", 2, c::s3_gates<G, Word>}, Case{"S4_gates", 3, c::s4_gates<G, Word>},
                      Case{"S5_gates", 4, c::s5_gates<G, Word>}, Case{"S6_gates", 5, c::s6_gates<G, Word>},
                      Case{"S7_gates", 6, c::s7_gates<G, Word>}, Case{"S8_gates", 7, c::s8_gates<G, Word>},
                      Case{"S1_lut3", 0, c::s1_lut3<G, Word>}, Case{"S2_lut3", 1, c::s2_lut3<G, Word>},
                      Case{"S3_lut3", 2, c::s3_lut3<G, Word>}, Case{"S4_lut3", 3, c::s4_lut3<G, Word>},
                      Case{"S5_lut3", 4, c::s5_lut3<G, Word>}, Case{"S6_lut3", 5, c::s6_lut3<G, Word>},
                      Case{"S7_lut3", 6, c::s7_lut3<G, Word>}, Case{"S8_lut3", 7, c::s8_lut3<G, Word>}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Generated, SboxPairCircuits,
                         ::testing::Values(PairCase{"S1S2_lut3", 0, c::s12_lut3<G, Word>},
                                           PairCase{"S3S4_lut3", 2, c::s34_lut3<G, Word>},
                                           PairCase{"S5S6_lut3", 4, c::s56_lut3<G, Word>},
                                           PairCase{"S7S8_lut3", 6, c::s78_lut3<G, Word>}),
                         [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Generated, SboxRoundCircuits,
                         ::testing::Values(RoundCase{"EvenRounds", c::round16_even<G, Word, RoundInputs, RoundOutputs>},
                                           RoundCase{"OddRounds", c::round16_odd<G, Word, RoundInputs, RoundOutputs>}),
                         [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tqvtest
