// The generated S-box circuits against the standard's tables: each circuit
// runs once on words whose bit i is input i's bit, so its four output words
// are its whole truth table over the 64 inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "des_sbox_circuits.h"
#include "des_tables.h"

namespace tqvtest {
namespace {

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

TEST_P(SboxCircuits, MatchTheTableOnAll64Inputs) {
    const auto& table = tqv::des::s_boxes[GetParam().box];
    Word y[4];
    GetParam().circuit(input_word(0), input_word(1), input_word(2), input_word(3), input_word(4), input_word(5), y[0],
                       y[1], y[2], y[3]);
    for (int i = 0; i < 64; ++i) {
        const int row = ((i >> 4) & 2) | (i & 1), column = (i >> 1) & 15;
        int got = 0;
        for (int j = 0; j < 4; ++j) got = (got << 1) | static_cast<int>((y[j] >> i) & 1);
        EXPECT_EQ(table[16 * row + column], got) << "input " << i;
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

} // namespace
} // namespace tqvtest
