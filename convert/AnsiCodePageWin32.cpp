// The system's ANSI code page on Windows (CP_ACP), through the system's own
// conversions.
#include "AnsiCodePage.h"

#include <windows.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kestrune {

namespace {

int LengthOf(std::size_t length) {
    if (length > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long for the ANSI code page");
    return static_cast<int>(length);
}

[[noreturn]] void ConversionFailed(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

} // namespace

std::string SingleByteFromText(std::u16string_view text) {
    if (text.empty()) return {};
    const bool utf8 = GetACP() == CP_UTF8;
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (utf8 || (!high && !low)) {
            wide.push_back(static_cast<wchar_t>(unit));
            continue;
        }
        // No single-byte code page holds a character beyond U+FFFF: a pair
        // is one character and gives one '?', as a lone surrogate does
        // (Windows versions and Wine differ there). U+FFFF is in none.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
        wide.push_back(L'\xFFFF');
    }
    const int length = LengthOf(wide.size());
    // No best-fit look-alikes ('A' for U+0100): what the code page cannot
    // hold becomes '?'. A system that runs with UTF-8 as its ANSI code page
    // holds every character and takes neither option.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char unmappable[] = {kUnmappableByte, '\0'};
    const char* defaultChar = utf8 ? nullptr : unmappable;
    const int size = WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, defaultChar, nullptr);
    if (size <= 0) ConversionFailed("WideCharToMultiByte");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_ACP, flags, wide.data(), length, bytes.data(), size, defaultChar, nullptr) != size)
        ConversionFailed("WideCharToMultiByte");
    return bytes;
}

Text TextFromSingleByte(const unsigned char* bytes, std::size_t length) {
    if (length == 0) return {};
    const char* input = reinterpret_cast<const char*>(bytes);
    const int inputLength = LengthOf(length);
    const int size = MultiByteToWideChar(CP_ACP, 0, input, inputLength, nullptr, 0);
    if (size <= 0) ConversionFailed("MultiByteToWideChar");
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, input, inputLength, wide.data(), size) != size)
        ConversionFailed("MultiByteToWideChar");
    return Text(wide.begin(), wide.end());
}

Text TextFromSingleByte(std::string_view bytes) {
    return TextFromSingleByte(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Text TextFromSingleByte(const Bytes& bytes) { return TextFromSingleByte(bytes.data(), bytes.size()); }

} // namespace kestrune
