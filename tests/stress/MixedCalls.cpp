#include "MixedCalls.h"

#include "HexCalls.h"
#include "PaddingCalls.h"
#include "RandomChoices.h"
#include "TdeaCalls.h"
#include "WrapperCalls.h"

namespace kestrune::harness {

std::vector<std::string> RunMixedCalls(Library& lib, std::uint64_t seed, int calls, std::size_t maxReports) {
    RandomChoices choices(seed);
    std::vector<std::string> reports;
    for (int i = 0; i < calls && reports.size() < maxReports; ++i) {
        std::string failure;
        switch (choices.Pick(9, "operation")) {
        case 0: failure = Check(lib, DrawHexStrFromBytes(choices)); break;
        case 1: failure = Check(lib, DrawBytesFromHexStr(choices)); break;
        case 2: failure = Check(lib, DrawPadBytesBlock(choices)); break;
        case 3: failure = Check(lib, DrawUnpadBytes(choices)); break;
        case 4: failure = Check(lib, DrawPadHexBlock(choices)); break;
        case 5: failure = Check(lib, DrawUnpadHex(choices)); break;
        case 6: failure = Check(lib, DrawTdeaBytes(choices)); break;
        case 7: failure = Check(lib, DrawTdeaHex(choices)); break;
        default: failure = Check(lib, DrawWrapperCall(choices)); break;
        }
        if (!failure.empty()) reports.push_back("call " + std::to_string(i) + ": " + failure);
    }
    return reports;
}

} // namespace kestrune::harness
