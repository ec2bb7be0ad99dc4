#include "ScriptedLibrary.h"

#include "Quoting.h"
#include "ReferenceHex.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrune::testing {

namespace {

std::string HexOf(const void* data, std::size_t size) {
    return reference::UpperHex(static_cast<const std::uint8_t*>(data), size);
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

using SeenCall = ScriptedLibrary::SeenCall;

// How the fake reads the arguments of each operation: as the real library
// would, so that its reads stay inside the buffers the caller must give.

// An operation the fake has not been taught: every argument shown by its
// name and type, no buffer read or written.
template <Operation operation>
struct Reading {
    static std::string Shown(const char* text) { return Quote(text); }
    static std::string Shown(std::int32_t value) { return std::to_string(value); }
    template <typename Pointee>
    static std::string Shown(const Pointee* pointer) {
        return pointer == nullptr ? "null" : "[...]";
    }

    template <typename... Arguments>
    static SeenCall Of(Arguments... arguments) {
        static constexpr const char* kParameters[] = {
#define KESTRUNE_PARAMETER_NAMES(result, name, parameters, arguments) #arguments,
            TQVELMORA_OPERATIONS(KESTRUNE_PARAMETER_NAMES)
#undef KESTRUNE_PARAMETER_NAMES
        };
        // "(output, outputCapacity, ...)": the names between the commas.
        std::string names = kParameters[static_cast<std::size_t>(operation)];
        names = names.substr(1, names.size() - 2);
        Description d(NameOf(operation));
        std::size_t start = 0;
        const auto next = [&names, &start] {
            const std::size_t comma = names.find(',', start);
            std::string name = names.substr(start, comma - start);
            start = comma == std::string::npos ? names.size() : names.find_first_not_of(' ', comma + 1);
            return name;
        };
        ((d.arg(next().c_str(), Shown(arguments))), ...);
        return {d.str(), {nullptr, 0}, {nullptr, 0}};
    }
};

template <>
struct Reading<Operation::CNV_HexStrFromBytes> {
    static SeenCall Of(char* output, std::int32_t outputCapacity, const std::uint8_t* input, std::int32_t inputLength) {
        Description d("CNV_HexStrFromBytes");
        d.arg("out", Quote(output)).arg("cap", outputCapacity).arg("in", BytesShown(input, inputLength));
        d.arg("len", inputLength);
        return {d.str(), {output, SizeOf(outputCapacity)}, {nullptr, 0}};
    }
};

template <>
struct Reading<Operation::CNV_BytesFromHexStr> {
    static SeenCall Of(std::uint8_t* output, std::int32_t outputCapacity, const char* inputHex) {
        Description d("CNV_BytesFromHexStr");
        d.arg("out", ByteOutputShown(output, outputCapacity)).arg("cap", outputCapacity).arg("in", Quote(inputHex));
        return {d.str(), {output, SizeOf(outputCapacity)}, {const_cast<char*>(inputHex), TextSize(inputHex)}};
    }
};

template <>
struct Reading<Operation::PAD_BytesBlock> {
    static SeenCall Of(std::uint8_t* output, std::int32_t outputCapacity, const std::uint8_t* input,
                       std::int32_t inputLength, std::int32_t blockLength, std::int32_t options) {
        Description d("PAD_BytesBlock");
        d.arg("out", ByteOutputShown(output, outputCapacity)).arg("cap", outputCapacity);
        d.arg("in", BytesShown(input, inputLength)).arg("len", inputLength);
        d.arg("block", blockLength).arg("options", options);
        return {d.str(), {output, SizeOf(outputCapacity)}, {nullptr, 0}};
    }
};

template <>
struct Reading<Operation::PAD_UnpadBytes> {
    static SeenCall Of(std::uint8_t* output, std::int32_t outputCapacity, const std::uint8_t* input,
                       std::int32_t inputLength, std::int32_t blockLength, std::int32_t options) {
        const bool inPlace = output != nullptr && output == input;
        Description d("PAD_UnpadBytes");
        d.arg("out", inPlace ? std::string("in") : ByteOutputShown(output, outputCapacity)).arg("cap", outputCapacity);
        d.arg("in", BytesShown(input, inputLength)).arg("len", inputLength);
        d.arg("block", blockLength).arg("options", options);
        return {d.str(), {output, SizeOf(outputCapacity)}, {nullptr, 0}};
    }
};

template <>
struct Reading<Operation::PAD_HexBlock> {
    static SeenCall Of(char* output, std::int32_t outputCapacity, const char* inputHex, std::int32_t blockLength,
                       std::int32_t options) {
        Description d("PAD_HexBlock");
        d.arg("out", Quote(output)).arg("cap", outputCapacity).arg("in", Quote(inputHex));
        d.arg("block", blockLength).arg("options", options);
        return {d.str(), {output, SizeOf(outputCapacity)}, {const_cast<char*>(inputHex), TextSize(inputHex)}};
    }
};

template <>
struct Reading<Operation::PAD_UnpadHex> {
    static SeenCall Of(char* output, std::int32_t outputCapacity, const char* inputHex, std::int32_t blockLength,
                       std::int32_t options) {
        Description d("PAD_UnpadHex");
        d.arg("out", Quote(output)).arg("cap", outputCapacity).arg("in", Quote(inputHex));
        d.arg("block", blockLength).arg("options", options);
        return {d.str(), {output, SizeOf(outputCapacity)}, {const_cast<char*>(inputHex), TextSize(inputHex)}};
    }
};

template <>
struct Reading<Operation::TDEA_BytesMode> {
    static SeenCall Of(std::uint8_t* output, const std::uint8_t* input, std::int32_t length, const std::uint8_t* key,
                       std::int32_t direction, const char* mode, const std::uint8_t* iv) {
        const bool inPlace = output != nullptr && output == input;
        Description d("TDEA_BytesMode");
        d.arg("out", inPlace ? std::string("in") : BytesShown(output, length));
        d.arg("in", BytesShown(input, length)).arg("len", length).arg("key", BytesShown(key, 24));
        d.arg("dir", direction).arg("mode", Quote(mode)).arg("iv", BytesShown(iv, 8));
        return {d.str(), {output, SizeOf(length)}, {nullptr, 0}};
    }
};

template <>
struct Reading<Operation::TDEA_HexMode> {
    static SeenCall Of(char* output, const char* inputHex, const char* keyHex, std::int32_t direction, const char* mode,
                       const char* ivHex) {
        Description d("TDEA_HexMode");
        d.arg("out", Quote(output)).arg("in", Quote(inputHex)).arg("key", Quote(keyHex));
        d.arg("dir", direction).arg("mode", Quote(mode)).arg("iv", Quote(ivHex));
        return {d.str(), {output, TextSize(output)}, {const_cast<char*>(inputHex), TextSize(inputHex)}};
    }
};

} // namespace

const char* NameOf(Operation operation) {
    static constexpr const char* kNames[] = {
#define KESTRUNE_OPERATION_NAME(result, name, parameters, arguments) #name,
        TQVELMORA_OPERATIONS(KESTRUNE_OPERATION_NAME)
#undef KESTRUNE_OPERATION_NAME
    };
    const auto index = static_cast<std::size_t>(operation);
    return index < std::size(kNames) ? kNames[index] : "?";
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

std::int32_t ScriptedLibrary::answer(Operation operation, SeenCall call) {
    const std::string& description = call.description;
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
    Write("output", NameOf(operation), step.output, call.output.data, call.output.size);
    Write("input", NameOf(operation), step.input, call.input.data, call.input.size);
    if (step.error) {
        std::rethrow_exception(step.error);
    }
    return step.result;
}

#define KESTRUNE_SCRIPTED_OPERATION(result, name, parameters, arguments)                                               \
  result ScriptedLibrary::name parameters { return answer(Operation::name, Reading<Operation::name>::Of arguments); }
TQVELMORA_OPERATIONS(KESTRUNE_SCRIPTED_OPERATION)
#undef KESTRUNE_SCRIPTED_OPERATION

} // namespace kestrune::testing
