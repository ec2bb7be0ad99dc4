// A thousand round trips of each kind over the real library in one process:
// the same boxes every time, and no memory kept from one run to the next.

#include "RoundTrips.h"

#include "FixedSettings.h"
#include "LinkedTqVelmora.h"
#include "RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#if defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define KESTRUNE_UNDER_ASAN 1
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#  define KESTRUNE_UNDER_ASAN 1
#endif

#ifdef KESTRUNE_UNDER_ASAN
#  include <sanitizer/allocator_interface.h>
#else
#  include <malloc.h>
#endif

namespace kestrune {
namespace {

// Bytes of heap in use now.
std::size_t HeapInUse() {
#ifdef KESTRUNE_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST(Soak, AThousandRoundTripsOfEachKindKeepNoMemory) {
    testing::LinkedTqVelmora lib;
    testing::FixedSettings settings;
    testing::RecordingMessageBoxes boxes;
    RoundTripContext context{lib, settings, boxes};

    auto runBoth = [&] {
        boxes.clear();
        RunBytesRoundTrip(context);
        RunHexRoundTrip(context);
    };
    runBoth(); // warm-up: anything made once and kept is made here
    const std::vector<testing::ShownBox> first = boxes.boxes();
    ASSERT_EQ(first.size(), 4u);

    const std::size_t before = HeapInUse();
    for (int i = 0; i < 1000; ++i) {
        runBoth();
        if (boxes.boxes() != first) {
            FAIL() << "run " << i << " showed different boxes";
        }
    }
    const std::size_t after = HeapInUse();
    // Even one byte kept per run would add up to a thousand.
    EXPECT_LE(after, before + 512) << "heap in use grew from " << before << " to " << after << " bytes";
}

} // namespace
} // namespace kestrune
