#pragma once
// Texts cross into the library as zero-terminated single-byte copies in the
// ANSI code page. After the call, the copy of a variable is converted back
// into that variable at the copy's full length, which is how the library's
// output texts come back; the copy of a literal is dropped.
//
// Use WithSingleByteCopies for every library call that takes texts, so that no
// call can forget the write-back.

#include "AnsiCodePage.h"
#include "Text.h"

#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace kestrune {

// A text argument whose copy is dropped after the call (a literal).
struct TextLiteral {
    std::u16string_view text;
};

class SingleByteCopy {
public:
    // A copy of a variable; restore() converts it back into `variable`.
    explicit SingleByteCopy(Text& variable) : bytes_(SingleByteFromText(variable)), variable_(&variable) {}
    // A copy of a literal; restore() drops it.
    explicit SingleByteCopy(TextLiteral literal) : bytes_(SingleByteFromText(literal.text)) {}
    // Copies of temporaries would be written back into nothing.
    SingleByteCopy(const Text&) = delete;
    SingleByteCopy(Text&&) = delete;

    SingleByteCopy(const SingleByteCopy&) = delete;
    SingleByteCopy& operator=(const SingleByteCopy&) = delete;

    // The zero-terminated copy; the library may write into its characters.
    char* data() noexcept { return bytes_.data(); }

    // Converts the copy back into the variable at its full length: every
    // character up to the terminating zero that the copy was made with, even
    // if the library wrote a zero byte inside it.
    void restore() {
        if (variable_ != nullptr) {
            *variable_ = TextFromSingleByte(bytes_);
        }
    }

private:
    std::string bytes_;
    Text* variable_ = nullptr;
};

namespace detail {
template <typename>
using SingleByteCopyOf = SingleByteCopy;
} // namespace detail

// Calls `call` with the char* of a fresh single-byte copy of each argument, in
// order (each argument is a Text variable or a TextLiteral), then converts the
// copies of variables back, and returns what the call returned. If the call
// throws, the exception passes on and no variable is changed.
template <typename Call, typename... Arguments>
auto WithSingleByteCopies(Call&& call, Arguments&&... arguments) {
    std::tuple<detail::SingleByteCopyOf<Arguments>...> copies(std::forward<Arguments>(arguments)...);
    auto result = std::apply([&call](auto&... copy) { return std::forward<Call>(call)(copy.data()...); }, copies);
    std::apply([](auto&... copy) { (copy.restore(), ...); }, copies);
    return result;
}

} // namespace kestrune
