#pragma once
// Answers the harness's questions from a script (by name; 0 for any
// question not in it) and records the input bytes that SequentialChoices
// reads back as the same answers: how seed inputs are written.

#include "Choices.h"

#include <map>
#include <string>

namespace kestrune::harness {

class ScriptedChoices : public Choices {
public:
    std::map<std::string, std::uint32_t> picks;
    std::map<std::string, std::vector<std::uint8_t>> bytes;

    std::uint32_t Pick(std::uint32_t count, const char* what) override {
        const auto found = picks.find(what);
        const std::uint32_t value = found == picks.end() ? 0 : found->second % count;
        if (count > 256) {
            for (int shift = 24; shift > 0; shift -= 8) encoding_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
        encoding_.push_back(static_cast<std::uint8_t>(value));
        return value;
    }

    std::vector<std::uint8_t> Bytes(std::size_t maxLength, const char* what) override {
        std::vector<std::uint8_t> answer = bytes[what];
        if (answer.size() > maxLength) answer.resize(maxLength);
        encoding_.push_back(static_cast<std::uint8_t>(answer.size() >> 8));
        encoding_.push_back(static_cast<std::uint8_t>(answer.size()));
        encoding_.insert(encoding_.end(), answer.begin(), answer.end());
        return answer;
    }

    const std::vector<std::uint8_t>& encoding() const { return encoding_; }

private:
    std::vector<std::uint8_t> encoding_;
};

} // namespace kestrune::harness
