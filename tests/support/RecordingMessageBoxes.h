#pragma once
// Message boxes that are recorded instead of shown.

#include "MessageBoxes.h"
#include "Text.h"

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace kestrune::testing {

struct ShownBox {
    Text text;
    std::optional<Text> title; // std::nullopt: no title of its own
    std::int32_t flags = 0;

    bool operator==(const ShownBox&) const = default;
};

// Lets GoogleTest print a box in its failure messages.
void PrintTo(const ShownBox& box, std::ostream* os);

class RecordingMessageBoxes : public MessageBoxes {
public:
    void show(const Text& text, const std::optional<Text>& title, std::int32_t flags) override;

    const std::vector<ShownBox>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

    // Called as each box is shown, after it has been recorded; a test uses it
    // to see what had happened by then.
    std::function<void(const ShownBox&)> onShow;

private:
    std::vector<ShownBox> boxes_;
};

} // namespace kestrune::testing
