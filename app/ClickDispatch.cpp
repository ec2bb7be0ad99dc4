#include "ClickDispatch.h"

#include "LibraryUnavailable.h"
#include "MemoryReserve.h"
#include "UnexpectedErrorText.h"
#include "Utf8Text.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

namespace kestrune {

namespace {

Text FromUtf8(const char* message) { return TextFromUtf8(message); }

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

ClickDispatch::ClickDispatch(ClickHandlers& handlers, MessageBoxes& boxes, Terminate terminate, Terminate endAtOnce)
    : handlers_(handlers), boxes_(boxes), lastReport_(nullptr), terminate_(std::move(terminate)),
      endAtOnce_(std::move(endAtOnce)), fallbackText_(UnexpectedErrorText(nullptr)),
      outOfMemoryText_(UnexpectedErrorText(std::make_exception_ptr(std::bad_alloc()))) {}

ClickDispatch::ClickDispatch(ClickHandlers& handlers, MessageBoxes& boxes, LastReport& lastReport, Terminate terminate,
                             Terminate endAtOnce)
    : ClickDispatch(handlers, boxes, std::move(terminate), std::move(endAtOnce)) {
    lastReport_ = &lastReport;
}

void ClickDispatch::press(Form1Button button) noexcept {
    std::exception_ptr unexpected;
    bool boxesFailed = false;
    try {
        try {
            // Exactly one handler per press.
            switch (button) {
            case Form1Button::cmdDoBytesTest: handlers_.cmdDoBytesTest_Click(); break;
            case Form1Button::cmdDoHexTest: handlers_.cmdDoHexTest_Click(); break;
            }
        } catch (const LibraryUnavailable& error) {
            // Memory ran short on the way: that is what the press ends with.
            if (memory::RanShort()) throw std::bad_alloc();
            try {
                boxes_.show(FromUtf8(error.what()), std::nullopt, BoxFlags::IconError);
            } catch (...) {
                boxesFailed = true;
                throw;
            }
        }
        // Memory ran out under the handler, and the reserve carried it through.
        if (!memory::RanShort()) return;
        throw std::bad_alloc();
    } catch (...) {
        // From the handler, or from the box that reported LibraryUnavailable.
        unexpected = std::current_exception();
    }
    reportUnexpected(unexpected, boxesFailed);
}

void ClickDispatch::reportUnexpected(const std::exception_ptr& error, bool boxesFailed) noexcept {
    // Out of memory, the texts made in advance; else the error's own, if
    // there is room to make them.
    const bool outOfMemory = IsOutOfMemory(error);
    Text text, detail;
    if (!outOfMemory) {
        try {
            text = UnexpectedErrorText(error);
            detail = UnexpectedErrorDetail(error);
        } catch (...) {
            text.clear();
            detail.clear();
        }
    }
    const Text& fallback = outOfMemory ? outOfMemoryText_ : fallbackText_;
    const Text& report = text.empty() ? fallback : text;
    WriteToStandardError(detail.empty() ? report : detail);
    bool shown = false;
    if (!boxesFailed) {
        try {
            if (lastReport_ != nullptr) {
                lastReport_->report(report);
            } else {
                boxes_.show(report, std::nullopt, BoxFlags::IconError);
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
