// The leaks planted in the library's test-only build (TQVELMORA_PLANTED_LEAKS,
// ct.h): at the hook named in TQV_PLANTED_LEAK, a branch on the first secret
// byte, or a table look-up indexed by it, according to the name's ending
// ("-branch" or "-index"). Every other hook does nothing. The constant-time
// checks must report the one turned on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Where the planted code leaves what it did, so that the compiler keeps it.
volatile std::uint8_t tqv_planted_sink;

namespace {

__attribute__((noinline)) void PlantedBranch(const std::uint8_t* secret) {
    if (*secret & 1) tqv_planted_sink = 1;
}

__attribute__((noinline)) void PlantedIndex(const std::uint8_t* secret) {
    static const std::uint8_t table[256] = {1};
    tqv_planted_sink = table[*secret];
}

} // namespace

extern "C" __attribute__((visibility("hidden"))) void tqv_planted_leak(const char* site, const void* secret,
                                                                       std::size_t n) {
    const char* chosen = std::getenv("TQV_PLANTED_LEAK");
    if (chosen == nullptr || n == 0) return;
    const std::size_t length = std::strlen(site);
    if (std::strncmp(chosen, site, length) != 0) return;
    const auto* byte = static_cast<const std::uint8_t*>(secret);
    if (std::strcmp(chosen + length, "-branch") == 0) PlantedBranch(byte);
    if (std::strcmp(chosen + length, "-index") == 0) PlantedIndex(byte);
}
