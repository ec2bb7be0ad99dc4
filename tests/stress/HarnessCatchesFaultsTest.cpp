// The harness proves something only if it fails on a faulty library. Each
// fault here is a small, realistic slip put in front of the real library;
// a short mixed run must report every one of them.

#include "LetterCase.h"
#include "LinkedTqVelmora.h"
#include "MixedCalls.h"
#include "tqVelmora.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// NameOf uses these values as indexes, so their order must match its list of names. A new fault
// also has to be added to the instantiation at the end.
enum class Fault {
    LowerCaseHex,       // CNV_HexStrFromBytes writes lower-case digits
    ZeroAfterHex,       // ... and a terminating zero after them
    SizingOneShort,     // PAD_BytesBlock's sizing call answers one less
    WrongCodeForBadHex, // PAD_HexBlock reports bad hex as a bad length
    WritesOnFailure,    // PAD_UnpadBytes scribbles on its output when it fails
    IgnoresDirection,   // TDEA_BytesMode always encrypts
    LooseModeCheck,     // TDEA_HexMode takes any mode that starts with CBC
};

// Each override hands the call to the real library and changes one detail, before or after, only
// when its own fault is chosen. All other calls behave as the real library does, so a report can
// be put down to that fault.
class FaultyLibrary : public kestrune::testing::LinkedTqVelmora {
public:
    explicit FaultyLibrary(Fault fault) : fault_(fault) {}

    std::int32_t CNV_HexStrFromBytes(char* output, std::int32_t capacity, const std::uint8_t* input,
                                     std::int32_t length) override {
        const std::int32_t result = LinkedTqVelmora::CNV_HexStrFromBytes(output, capacity, input, length);
        // A sizing call, with capacity 0, also returns a positive count but has no output to
        // change, hence the test of the capacity.
        if (result > 0 && capacity > 0 && fault_ == Fault::LowerCaseHex) {
            const std::string lower =
                kestrune::testing::LowerCase(std::string(output, static_cast<std::size_t>(result)));
            std::memcpy(output, lower.data(), lower.size());
        }
        // The zero goes right after the digits and only where the caller's buffer has room. With a
        // result of 6 and a capacity of 8 it lands in output[6]; with a capacity of 6 nothing is
        // written.
        if (result >= 0 && capacity > result && fault_ == Fault::ZeroAfterHex) output[result] = '\0';
        return result;
    }

    std::int32_t PAD_BytesBlock(std::uint8_t* output, std::int32_t capacity, const std::uint8_t* input,
                                std::int32_t length, std::int32_t block, std::int32_t options) override {
        const std::int32_t result = LinkedTqVelmora::PAD_BytesBlock(output, capacity, input, length, block, options);
        // Only a successful sizing answer changes, for example from 16 to 15. Error codes and
        // filling calls pass through as they are.
        return fault_ == Fault::SizingOneShort && capacity == 0 && result > 0 ? result - 1 : result;
    }

    std::int32_t PAD_HexBlock(char* output, std::int32_t capacity, const char* hex, std::int32_t block,
                              std::int32_t options) override {
        const std::int32_t result = LinkedTqVelmora::PAD_HexBlock(output, capacity, hex, block, options);
        // Only the code is exchanged. The call still fails, so the harness has to compare the
        // exact code to notice.
        return fault_ == Fault::WrongCodeForBadHex && result == TQV_E_BAD_HEX ? TQV_E_BAD_LENGTH : result;
    }

    std::int32_t PAD_UnpadBytes(std::uint8_t* output, std::int32_t capacity, const std::uint8_t* input,
                                std::int32_t length, std::int32_t block, std::int32_t options) override {
        const std::int32_t result = LinkedTqVelmora::PAD_UnpadBytes(output, capacity, input, length, block, options);
        // Flipping a bit changes the byte whatever it held, while a fixed value could happen to
        // match what was already there.
        if (fault_ == Fault::WritesOnFailure && result < 0 && output != nullptr && capacity > 0) output[0] ^= 1;
        return result;
    }

    std::int32_t TDEA_BytesMode(std::uint8_t* output, const std::uint8_t* input, std::int32_t length,
                                const std::uint8_t* key, std::int32_t direction, const char* mode,
                                const std::uint8_t* iv) override {
        // Replaced before the call, so a decryption comes back as an encryption that reports
        // success, and a direction that is neither value is no longer refused.
        if (fault_ == Fault::IgnoresDirection) direction = TQV_ENCRYPT;
        return LinkedTqVelmora::TDEA_BytesMode(output, input, length, key, direction, mode, iv);
    }

    std::int32_t TDEA_HexMode(char* output, const char* hex, const char* key, std::int32_t direction, const char* mode,
                              const char* iv) override {
        // A mode such as "CBCX" reaches the library as "CBC" and is accepted. The null test comes
        // first because strncmp must not be given a null pointer.
        if (fault_ == Fault::LooseModeCheck && mode != nullptr && std::strncmp(mode, "CBC", 3) == 0) mode = "CBC";
        return LinkedTqVelmora::TDEA_HexMode(output, hex, key, direction, mode, iv);
    }

private:
    Fault fault_;
};

// Gives each case a readable name in the test list. GoogleTest requires these names to be unique
// and made of letters, digits and underscores.
std::string NameOf(const ::testing::TestParamInfo<Fault>& info) {
    static const char* const names[] = {"LowerCaseHex",    "ZeroAfterHex",     "SizingOneShort", "WrongCodeForBadHex",
                                        "WritesOnFailure", "IgnoresDirection", "LooseModeCheck"};
    return names[static_cast<int>(info.param)];
}

class HarnessCatches : public ::testing::TestWithParam<Fault> {};

TEST_P(HarnessCatches, TheFault) {
    FaultyLibrary lib(GetParam());
    // The seed is 7, so every run of the test starts the drawing from the same point. The limit of
    // one report is enough, since the test asks only whether there is any. With fewer than 3000
    // calls, a fault that shows only for rare arguments could go unseen.
    EXPECT_FALSE(kestrune::harness::RunMixedCalls(lib, 7, 3000, 1).empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, HarnessCatches,
                         ::testing::Values(Fault::LowerCaseHex, Fault::ZeroAfterHex, Fault::SizingOneShort,
                                           Fault::WrongCodeForBadHex, Fault::WritesOnFailure, Fault::IgnoresDirection,
                                           Fault::LooseModeCheck),
                         NameOf);

} // namespace
