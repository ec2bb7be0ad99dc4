#pragma once
// A heap block of exactly the size asked for, so that AddressSanitizer
// catches any access past its end, filled from an image and read back as one.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::harness {

using Image = std::vector<std::uint8_t>;

class HeapBlock {
public:
    explicit HeapBlock(const Image& image) : size_(image.size()), bytes_(new std::uint8_t[image.size()]) {
        if (size_ != 0) std::memcpy(bytes_.get(), image.data(), size_);
    }

    std::uint8_t* bytes() { return bytes_.get(); }
    char* chars() { return reinterpret_cast<char*>(bytes_.get()); }
    Image image() const { return Image(bytes_.get(), bytes_.get() + size_); }

private:
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// The image of a zero-terminated text followed by `extra` further bytes.
inline Image TextImage(const std::string& text, std::size_t extra = 0, std::uint8_t extraFill = 0xA5) {
    Image image(text.begin(), text.end());
    image.push_back(0);
    image.insert(image.end(), extra, extraFill);
    return image;
}

} // namespace kestrune::harness
