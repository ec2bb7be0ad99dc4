#pragma once
// A buffer for a library call's output with a guard of sentinel bytes
// behind it, so that a test sees a write past the capacity it gave.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::testing {

// A buffer of `size` usable bytes, pre-filled with `fill`, followed by a
// guard of sentinel bytes; a terminated buffer has a zero before its guard,
// which makes it a text of `size` characters.
class Guarded {
public:
    static constexpr std::size_t kGuard = 32;
    static constexpr char kSentinel = '\x5a';

    explicit Guarded(std::size_t size, char fill = ' ', bool terminated = false);
    char* text() { return buf_.data(); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(buf_.data()); }
    std::string contents() const { return std::string(buf_.data(), size_); }
    // True if nothing past the usable bytes (and, for a text, its zero) changed.
    bool guard_intact() const;
    // True if nothing at all changed.
    bool untouched() const { return buf_ == original_; }

private:
    std::size_t size_;
    std::vector<char> buf_, original_;
};

// A guarded text of `size` blanks, as callers prepare an output text.
inline Guarded blank_text(std::size_t size) { return Guarded(size, ' ', true); }

} // namespace kestrune::testing
