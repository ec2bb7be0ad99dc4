#pragma once
// The harness's questions answered by a seeded generator: half the time the
// ordinary answer 0, otherwise any answer, so that valid and invalid
// arguments mix in every call.

#include "Choices.h"

#include <random>

namespace kestrune::harness {

class RandomChoices : public Choices {
public:
    explicit RandomChoices(std::uint64_t seed) : engine_(seed) {}

    std::uint32_t Pick(std::uint32_t count, const char*) override {
        if (engine_() % 2 == 0) return 0;
        return std::uniform_int_distribution<std::uint32_t>(0, count - 1)(engine_);
    }

    std::vector<std::uint8_t> Bytes(std::size_t maxLength, const char*) override {
        std::vector<std::uint8_t> bytes(std::uniform_int_distribution<std::size_t>(0, maxLength)(engine_));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(engine_());
        return bytes;
    }

private:
    std::mt19937_64 engine_;
};

} // namespace kestrune::harness
