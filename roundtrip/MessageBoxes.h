#pragma once
// How the round trips talk to the user: modal boxes with a text, a title or
// none (the box then bears the application title) and a flags value.

#include "Text.h"

#include <cstdint>
#include <optional>

namespace kestrune {

inline constexpr std::int32_t MB_OK = 0;         // an OK button, no icon
inline constexpr std::int32_t MB_ICONERROR = 16; // an OK button and the error icon

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box and returns once it has been dismissed.
    virtual void show(const Text& text, const std::optional<Text>& title, std::int32_t flags) = 0;
};

} // namespace kestrune
