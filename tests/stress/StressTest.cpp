// Ten thousand mixed calls, valid and invalid, in one process: through the
// library linked in, and through the program's own binding that loads
// libtqVelmora.so at run time. Under the sanitizer build this also shows
// that the library leaks nothing and touches no byte it was not given.

#include "LinkedTqVelmora.h"
#include "MixedCalls.h"
#include "TqVelmoraBinding.h"

#include <gtest/gtest.h>

namespace {

constexpr int kCalls = 10000;

void ExpectNoReports(const std::vector<std::string>& reports) {
    for (const auto& report : reports) ADD_FAILURE() << report;
}

TEST(Stress, MixedCallsToTheLinkedLibraryAllKeepTheContract) {
    kestrune::testing::LinkedTqVelmora lib;
    ExpectNoReports(kestrune::harness::RunMixedCalls(lib, 20261222, kCalls));
}

TEST(Stress, MixedCallsThroughTheBindingAllKeepTheContract) {
    // Loads libtqVelmora.so from the test's own folder, as the program does.
    kestrune::TqVelmoraBinding binding;
    ExpectNoReports(kestrune::harness::RunMixedCalls(binding, 19700101, kCalls));
}

} // namespace
