#include "ScriptedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrune::testing {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string HexOf(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        hex += kHexDigits[bytes[i] >> 4];
        hex += kHexDigits[bytes[i] & 0x0F];
    }
    return hex;
}

std::string Quoted(const char* text) {
    if (text == nullptr) {
        return "null";
    }
    std::string shown = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            shown += *p;
        } else {
            shown += "\\x";
            shown += HexOf(p, 1);
        }
    }
    shown += '"';
    return shown;
}

std::string BytesShown(const std::uint8_t* bytes, std::int32_t length) {
    if (bytes == nullptr) {
        return "null";
    }
    std::string shown = "[";
    shown += HexOf(bytes, length > 0 ? static_cast<std::size_t>(length) : 0);
    shown += ']';
    return shown;
}

// A byte output: null, the one byte of a sizing call's scratch value, or the
// whole buffer of a filling call.
std::string ByteOutputShown(const std::uint8_t* output, std::int32_t capacity) {
    if (output == nullptr) {
        return "null";
    }
    if (capacity == 0) {
        std::string shown = "scratch(";
        shown += HexOf(output, 1);
        shown += ')';
        return shown;
    }
    return BytesShown(output, capacity);
}

std::size_t SizeOf(std::int32_t length) { return length > 0 ? static_cast<std::size_t>(length) : 0; }
std::size_t TextSize(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

void Write(const char* what, std::string_view operation, const std::string& bytes, void* data, std::size_t size) {
    if (bytes.size() > size) {
        ADD_FAILURE() << operation << ": the script writes " << bytes.size() << " bytes into the " << what
                      << ", which holds " << size;
    }
    if (data != nullptr && !bytes.empty()) {
        std::memcpy(data, bytes.data(), bytes.size() < size ? bytes.size() : size);
    }
}

// One call rendered as "Name(key=value, ...)".
class Description {
public:
    explicit Description(const char* name) : text_(name) { text_ += '('; }
    Description& arg(const char* key, const std::string& value) {
        if (text_.back() != '(') {
            text_ += ", ";
        }
        text_ += key;
        text_ += '=';
        text_ += value;
        return *this;
    }
    Description& arg(const char* key, std::int32_t value) { return arg(key, std::to_string(value)); }
    std::string str() const { return text_ + ')'; }

private:
    std::string text_;
};

} // namespace

const char* NameOf(Operation operation) {
    switch (operation) {
    case Operation::CNV_HexStrFromBytes: return "CNV_HexStrFromBytes";
    case Operation::CNV_BytesFromHexStr: return "CNV_BytesFromHexStr";
    case Operation::PAD_BytesBlock: return "PAD_BytesBlock";
    case Operation::PAD_UnpadBytes: return "PAD_UnpadBytes";
    case Operation::PAD_HexBlock: return "PAD_HexBlock";
    case Operation::PAD_UnpadHex: return "PAD_UnpadHex";
    case Operation::TDEA_BytesMode: return "TDEA_BytesMode";
    case Operation::TDEA_HexMode: return "TDEA_HexMode";
    }
    return "?";
}

ScriptedLibrary::~ScriptedLibrary() {
    for (const ScriptedStep& step : script_) {
        ADD_FAILURE() << "scripted call never made: " << NameOf(step.operation);
    }
}

ScriptedStep& ScriptedLibrary::expect(Operation operation) {
    ScriptedStep step;
    step.operation = operation;
    script_.push_back(std::move(step));
    return script_.back();
}

std::vector<std::string> ScriptedLibrary::descriptions() const {
    std::vector<std::string> lines;
    for (const RecordedCall& call : calls_) {
        lines.push_back(call.description);
    }
    return lines;
}

std::int32_t ScriptedLibrary::answer(Operation operation, std::string description, Buffer output, Buffer input) {
    calls_.push_back(RecordedCall{operation, description});
    if (script_.empty()) {
        ADD_FAILURE() << "unscripted call: " << description;
        return kUnscriptedResult;
    }
    const ScriptedStep step = std::move(script_.front());
    script_.pop_front();
    if (step.operation != operation) {
        ADD_FAILURE() << "expected a call of " << NameOf(step.operation) << ", got " << description;
        return kUnscriptedResult;
    }
    Write("output", NameOf(operation), step.output, output.data, output.size);
    Write("input", NameOf(operation), step.input, input.data, input.size);
    if (step.error) {
        std::rethrow_exception(step.error);
    }
    return step.result;
}

std::int32_t ScriptedLibrary::CNV_HexStrFromBytes(char* output, std::int32_t outputCapacity, const std::uint8_t* input,
                                                  std::int32_t inputLength) {
    Description d("CNV_HexStrFromBytes");
    d.arg("out", Quoted(output)).arg("cap", outputCapacity).arg("in", BytesShown(input, inputLength));
    d.arg("len", inputLength);
    return answer(Operation::CNV_HexStrFromBytes, d.str(), {output, SizeOf(outputCapacity)}, {nullptr, 0});
}

std::int32_t ScriptedLibrary::CNV_BytesFromHexStr(std::uint8_t* output, std::int32_t outputCapacity,
                                                  const char* inputHex) {
    Description d("CNV_BytesFromHexStr");
    d.arg("out", ByteOutputShown(output, outputCapacity)).arg("cap", outputCapacity).arg("in", Quoted(inputHex));
    return answer(Operation::CNV_BytesFromHexStr, d.str(), {output, SizeOf(outputCapacity)},
                  {const_cast<char*>(inputHex), TextSize(inputHex)});
}

std::int32_t ScriptedLibrary::PAD_BytesBlock(std::uint8_t* output, std::int32_t outputCapacity,
                                             const std::uint8_t* input, std::int32_t inputLength,
                                             std::int32_t blockLength, std::int32_t options) {
    Description d("PAD_BytesBlock");
    d.arg("out", ByteOutputShown(output, outputCapacity)).arg("cap", outputCapacity);
    d.arg("in", BytesShown(input, inputLength)).arg("len", inputLength);
    d.arg("block", blockLength).arg("options", options);
    return answer(Operation::PAD_BytesBlock, d.str(), {output, SizeOf(outputCapacity)}, {nullptr, 0});
}

std::int32_t ScriptedLibrary::PAD_UnpadBytes(std::uint8_t* output, std::int32_t outputCapacity,
                                             const std::uint8_t* input, std::int32_t inputLength,
                                             std::int32_t blockLength, std::int32_t options) {
    const bool inPlace = output != nullptr && output == input;
    Description d("PAD_UnpadBytes");
    d.arg("out", inPlace ? std::string("in") : ByteOutputShown(output, outputCapacity)).arg("cap", outputCapacity);
    d.arg("in", BytesShown(input, inputLength)).arg("len", inputLength);
    d.arg("block", blockLength).arg("options", options);
    return answer(Operation::PAD_UnpadBytes, d.str(), {output, SizeOf(outputCapacity)}, {nullptr, 0});
}

std::int32_t ScriptedLibrary::PAD_HexBlock(char* output, std::int32_t outputCapacity, const char* inputHex,
                                           std::int32_t blockLength, std::int32_t options) {
    Description d("PAD_HexBlock");
    d.arg("out", Quoted(output)).arg("cap", outputCapacity).arg("in", Quoted(inputHex));
    d.arg("block", blockLength).arg("options", options);
    return answer(Operation::PAD_HexBlock, d.str(), {output, SizeOf(outputCapacity)},
                  {const_cast<char*>(inputHex), TextSize(inputHex)});
}

std::int32_t ScriptedLibrary::PAD_UnpadHex(char* output, std::int32_t outputCapacity, const char* inputHex,
                                           std::int32_t blockLength, std::int32_t options) {
    Description d("PAD_UnpadHex");
    d.arg("out", Quoted(output)).arg("cap", outputCapacity).arg("in", Quoted(inputHex));
    d.arg("block", blockLength).arg("options", options);
    return answer(Operation::PAD_UnpadHex, d.str(), {output, SizeOf(outputCapacity)},
                  {const_cast<char*>(inputHex), TextSize(inputHex)});
}

std::int32_t ScriptedLibrary::TDEA_BytesMode(std::uint8_t* output, const std::uint8_t* input, std::int32_t length,
                                             const std::uint8_t* key, std::int32_t direction, const char* mode,
                                             const std::uint8_t* iv) {
    const bool inPlace = output != nullptr && output == input;
    Description d("TDEA_BytesMode");
    d.arg("out", inPlace ? std::string("in") : BytesShown(output, length));
    d.arg("in", BytesShown(input, length)).arg("len", length).arg("key", BytesShown(key, 24));
    d.arg("dir", direction).arg("mode", Quoted(mode)).arg("iv", BytesShown(iv, 8));
    return answer(Operation::TDEA_BytesMode, d.str(), {output, SizeOf(length)}, {nullptr, 0});
}

std::int32_t ScriptedLibrary::TDEA_HexMode(char* output, const char* inputHex, const char* keyHex,
                                           std::int32_t direction, const char* mode, const char* ivHex) {
    Description d("TDEA_HexMode");
    d.arg("out", Quoted(output)).arg("in", Quoted(inputHex)).arg("key", Quoted(keyHex));
    d.arg("dir", direction).arg("mode", Quoted(mode)).arg("iv", Quoted(ivHex));
    return answer(Operation::TDEA_HexMode, d.str(), {output, TextSize(output)},
                  {const_cast<char*>(inputHex), TextSize(inputHex)});
}

} // namespace kestrune::testing
