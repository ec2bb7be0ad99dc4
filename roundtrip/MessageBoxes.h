#pragma once
// How the round trips talk to the user: modal boxes with a text, a title or
// none (the box then bears the application title) and a flags value.

#include "Text.h"

#include <cstdint>
#include <optional>

namespace kestrune {

// The flags of a box: the values that Windows gives MB_OK and MB_ICONERROR,
// under names of their own, so that this header and <windows.h> can be
// included in either order.
struct BoxFlags {
    static constexpr std::int32_t Ok = 0;         // an OK button, no icon
    static constexpr std::int32_t IconError = 16; // an OK button and the error icon
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box and returns once it has been dismissed.
    virtual void show(const Text& text, const std::optional<Text>& title, std::int32_t flags) = 0;
};

} // namespace kestrune
