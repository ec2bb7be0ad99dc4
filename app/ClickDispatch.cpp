#include "ClickDispatch.h"

#include "AppInfo.h"
#include "LibraryUnavailable.h"
#include "MemoryReserve.h"
#include "Utf8Text.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

namespace kestrune {

namespace {

Text FromUtf8(const char* message) { return TextFromUtf8(message); }

// "An unexpected error ended <the application's name>".
Text UnexpectedError() { return u"An unexpected error ended " + FromUtf8(appinfo::kName); }

// Writes text and a newline to stderr in UTF-8, a piece at a time, asking
// for no memory (stderr has no buffer to allocate).
void WriteToStandardError(const Text& text) noexcept {
    char piece[256];
    std::size_t used = 0;
    const auto flush = [&] {
        std::fwrite(piece, 1, used, stderr);
        used = 0;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // a lone surrogate
        if (used + 4 > sizeof piece) flush();
        if (c < 0x80) {
            piece[used++] = static_cast<char>(c);
        } else if (c < 0x800) {
            piece[used++] = static_cast<char>(0xC0 | (c >> 6));
            piece[used++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            piece[used++] = static_cast<char>(0xE0 | (c >> 12));
            piece[used++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            piece[used++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            piece[used++] = static_cast<char>(0xF0 | (c >> 18));
            piece[used++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            piece[used++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            piece[used++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (used == sizeof piece) flush();
    piece[used++] = '\n';
    flush();
    std::fflush(stderr);
}

} // namespace

void EndAtOnce(int status) { std::_Exit(status); }

ClickDispatch::ClickDispatch(MessageBoxes& boxes, Terminate terminate, Terminate endAtOnce)
    : boxes_(boxes), lastReport_(nullptr), terminate_(std::move(terminate)), endAtOnce_(std::move(endAtOnce)),
      fallbackText_(UnexpectedError() + u".") {}

ClickDispatch::ClickDispatch(MessageBoxes& boxes, LastReport& lastReport, Terminate terminate, Terminate endAtOnce)
    : ClickDispatch(boxes, std::move(terminate), std::move(endAtOnce)) {
    lastReport_ = &lastReport;
}

void ClickDispatch::run(const std::function<void()>& handler) noexcept {
    Text unexpected;
    bool boxesFailed = false;
    try {
        try {
            handler();
        } catch (const LibraryUnavailable& error) {
            // Memory ran short on the way: that is what the press ends with.
            if (memory::RanShort()) throw std::bad_alloc();
            try {
                boxes_.show(FromUtf8(error.what()), std::nullopt, MB_ICONERROR);
            } catch (...) {
                boxesFailed = true;
                throw;
            }
        }
        // Memory ran out under the handler, and the reserve carried it through.
        if (!memory::RanShort()) return;
        throw std::bad_alloc();
    } catch (const std::exception& error) {
        // From the handler, or from the box that reported LibraryUnavailable.
        try {
            unexpected = UnexpectedError() + u": " + FromUtf8(error.what());
        } catch (...) {
            unexpected.clear();
        }
    } catch (...) {}
    reportUnexpected(unexpected, boxesFailed);
}

void ClickDispatch::reportUnexpected(const Text& text, bool boxesFailed) noexcept {
    const Text& report = text.empty() ? fallbackText_ : text;
    WriteToStandardError(report);
    bool shown = false;
    if (!boxesFailed) {
        try {
            if (lastReport_ != nullptr) {
                lastReport_->report(report);
            } else {
                boxes_.show(report, std::nullopt, MB_ICONERROR);
            }
            shown = true;
        } catch (...) {
            // stderr has it; nothing more may be asked of the boxes.
        }
    }
    try {
        (shown ? terminate_ : endAtOnce_)(kUnexpectedErrorStatus);
    } catch (...) {
        std::_Exit(kUnexpectedErrorStatus);
    }
}

} // namespace kestrune
