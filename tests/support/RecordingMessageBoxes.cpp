#include "RecordingMessageBoxes.h"

#include "TextForTests.h"

namespace kestrune::testing {

void PrintTo(const ShownBox& box, std::ostream* os) {
    *os << "{text=\"" << Printable(box.text) << "\", title=";
    if (box.title) {
        *os << '"' << Printable(*box.title) << '"';
    } else {
        *os << "none";
    }
    *os << ", flags=" << box.flags << '}';
}

void RecordingMessageBoxes::show(const Text& text, const std::optional<Text>& title, std::int32_t flags) {
    boxes_.push_back(ShownBox{text, title, flags});
    if (onShow) {
        onShow(boxes_.back());
    }
}

} // namespace kestrune::testing
