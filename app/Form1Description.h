#pragma once
// Form1 as every front end shows it: its caption, the size of its client
// area and its two buttons in tab order, measured in twips (1/1440 inch; 15
// to a pixel at 96 dots per inch) from the top-left corner of the client
// area. A front end renders this description in its toolkit's units and
// adds nothing of its own.

#include <array>
#include <string_view>

namespace kestrune {

enum class Form1Button { cmdDoBytesTest, cmdDoHexTest };

struct TwipsRect {
    int left, top, width, height;
};

struct ButtonDescription {
    Form1Button button;
    std::string_view name;       // the control's name
    std::u16string_view caption; // no '&', so no letter presses it
    TwipsRect place;
};

struct FormDescription {
    std::string_view name;
    std::u16string_view caption;
    int clientWidth, clientHeight;
    std::array<ButtonDescription, 2> buttons; // in tab order; the first has the focus at start
};

inline constexpr FormDescription kForm1{
    "Form1",
    u"Form1",
    4680,
    3195,
    {{
        {Form1Button::cmdDoBytesTest, "cmdDoBytesTest", u"Do `Bytes' Test", {1320, 780, 2115, 615}},
        {Form1Button::cmdDoHexTest, "cmdDoHexTest", u"Do `Hex' Test", {1320, 1620, 2115, 615}},
    }},
};

} // namespace kestrune
