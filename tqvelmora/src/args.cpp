#include "args.h"

#include <cstring>

#include "ct.h"

namespace tqv::args {

Mode parse_mode(const char* mode) {
    char folded[3];
    for (int i = 0; i < 3; ++i) {
        const char c = mode[i];
        if (c == '\0') return Mode::unknown;
        folded[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (mode[3] != '\0') return Mode::unknown;
    if (folded[0] == 'C' && folded[1] == 'B' && folded[2] == 'C') return Mode::cbc;
    if (folded[0] == 'E' && folded[1] == 'C' && folded[2] == 'B') return Mode::ecb;
    return Mode::unknown;
}

#ifdef TQVELMORA_CT_VALGRIND
namespace {

// Whether s[n] ends the text, marked as public.
bool ends_at(const char* s, std::size_t n) {
    const unsigned char end = s[n] == '\0';
    tqv_declassify(&end, sizeof end);
    return end != 0;
}

} // namespace
#endif

std::size_t bounded_length(const char* s, std::size_t limit) {
#ifdef TQVELMORA_CT_VALGRIND
    std::size_t n = 0;
    while (n < limit && !ends_at(s, n)) ++n;
    return n;
#else
    // TDEA_HexMode measures its whole output text this way: memchr, not a
    // loop a byte at a time, keeps that from costing more than the hex.
    const void* end = std::memchr(s, 0, limit);
    return end == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(end) - s);
#endif
}

} // namespace tqv::args
