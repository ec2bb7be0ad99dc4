#pragma once
// Where the harness's calls get their arguments: the fuzzer's input, a seeded
// random generator (stress test) or a script (seed corpus writer). Each
// question is named, so a script can answer by name; 0 is always the
// ordinary, valid answer, which is also what an exhausted input gives.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune::harness {

class Choices {
public:
    virtual ~Choices() = default;

    // A number in 0..count-1 (count 1..2^32-1).
    virtual std::uint32_t Pick(std::uint32_t count, const char* what) = 0;
    // Up to maxLength bytes.
    virtual std::vector<std::uint8_t> Bytes(std::size_t maxLength, const char* what) = 0;

    // True for the rare answer of a one-in-`count` question.
    bool Rarely(std::uint32_t count, const char* what) { return Pick(count, what) == count - 1; }
    std::int32_t AnyInt32(const char* what) { return static_cast<std::int32_t>(Pick(0xFFFFFFFFu, what)); }
};

// Reads answers front to back from a byte string (the fuzzer's input): one
// byte for a question of up to 256 answers, four otherwise; a byte string
// as a two-byte length and its bytes. Past the end every answer is 0.
class SequentialChoices : public Choices {
public:
    SequentialChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint32_t Pick(std::uint32_t count, const char*) override {
        std::uint32_t value = Next();
        if (count > 256) {
            for (int i = 0; i < 3; ++i) value = value << 8 | Next();
        }
        return value % count;
    }

    std::vector<std::uint8_t> Bytes(std::size_t maxLength, const char*) override {
        std::size_t length = (std::size_t{Next()} << 8 | Next()) % (maxLength + 1);
        std::vector<std::uint8_t> bytes;
        while (bytes.size() < length && at_ < size_) bytes.push_back(data_[at_++]);
        return bytes;
    }

private:
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace kestrune::harness
