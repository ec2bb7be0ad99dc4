#include "GuardedBuffer.h"

#include <algorithm>

namespace kestrune::testing {

Guarded::Guarded(std::size_t size, char fill, bool terminated) : size_(size), buf_(size + kGuard, kSentinel) {
    std::fill(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(size), fill);
    if (terminated) buf_[size] = '\0';
    original_ = buf_;
}

bool Guarded::guard_intact() const {
    return std::equal(buf_.begin() + static_cast<std::ptrdiff_t>(size_), buf_.end(),
                      original_.begin() + static_cast<std::ptrdiff_t>(size_));
}

} // namespace kestrune::testing
