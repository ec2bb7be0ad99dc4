#include "Outcome.h"

#include "ReferenceHex.h"

#include <cstdio>

namespace kestrune::harness {

std::string CheckResult(std::int32_t actual, const Outcome& outcome) {
    if (outcome.Succeeds()) {
        if (actual == outcome.result) return "";
        return "result " + std::to_string(actual) + ", expected " + std::to_string(outcome.result);
    }
    if (actual < 0 && actual >= -31 && (outcome.failures >> -actual & 1u)) return "";
    std::string report = "result " + std::to_string(actual) + ", expected one of";
    for (int code = 1; code < 32; ++code) {
        if (outcome.failures >> code & 1u) {
            report += ' ';
            report += std::to_string(-code);
        }
    }
    return report;
}

std::string CheckImage(const char* name, const HeapBlock& block, const Image& expected) {
    const Image actual = block.image();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            char where[96];
            std::snprintf(where, sizeof where, " byte %zu of %zu is 0x%02X, expected 0x%02X", i, expected.size(),
                          actual[i], expected[i]);
            std::string report = name;
            report += where;
            report += "\n  actual   ";
            report += HexOf(actual);
            report += "\n  expected ";
            report += HexOf(expected);
            return report;
        }
    }
    return "";
}

Image Overwritten(Image image, const Image& written) {
    for (std::size_t i = 0; i < written.size() && i < image.size(); ++i) image[i] = written[i];
    return image;
}

Image Overwritten(Image image, const std::string& written) {
    return Overwritten(std::move(image), Image(written.begin(), written.end()));
}

std::string HexOf(const Image& bytes) {
    const std::string hex = reference::UpperHex(bytes.data(), bytes.size());
    return hex.empty() ? "(none)" : hex;
}

Image OutputImage(const OutputLayout& layout, bool text) {
    Image image(layout.capacity > 0 ? static_cast<std::size_t>(layout.capacity) : 1,
                layout.capacity > 0 ? layout.fill : 0);
    if (text && layout.capacity > 0) image.push_back(0);
    image.insert(image.end(), layout.spare, 0xA5);
    return image;
}

std::string DescribeOutput(const OutputLayout& layout) {
    if (layout.null) return "null";
    return "buffer of " + std::to_string(OutputImage(layout, false).size() - layout.spare) + " filled " +
           std::to_string(layout.fill) + " (+" + std::to_string(layout.spare) + " spare)";
}

} // namespace kestrune::harness
