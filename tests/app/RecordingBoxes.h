#pragma once
// A MessageBoxes that records every box instead of showing it.

#include "MessageBoxes.h"

#include <optional>
#include <vector>

namespace kestrune::test {

struct RecordedBox {
    Text text;
    std::optional<Text> title;
    std::int32_t flags;
};

class RecordingBoxes : public MessageBoxes {
public:
    void show(const Text& text, const std::optional<Text>& title, std::int32_t flags) override
    {
        shown.push_back({text, title, flags});
    }

    std::vector<RecordedBox> shown;
};

} // namespace kestrune::test
