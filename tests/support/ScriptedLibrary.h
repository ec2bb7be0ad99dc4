#pragma once
// A scripted stand-in for tqVelmora. Each call takes the next step of the
// script: it checks that the step is for this operation, records the call with
// every argument it received, optionally writes characters or bytes into the
// output (or, as a misbehaving library might, into an input text), and then
// returns the step's result or throws its error. A call beyond the script, a
// call of the wrong operation, and steps left over when the fake is destroyed
// all fail the running test.
//
// The fake reads its arguments as the real library would: the key and IV of
// TDEA_BytesMode as 24 and 8 bytes, input bytes by their length, and output
// byte buffers by their capacity. Under AddressSanitizer a caller that passes
// shorter buffers is caught here.

#include "Library.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::testing {

// The library's operations, in the order of its list.
enum class Operation {
#define KESTRUNE_OPERATION_ENUMERATOR(result, name, parameters, arguments) name,
    TQVELMORA_OPERATIONS(KESTRUNE_OPERATION_ENUMERATOR)
#undef KESTRUNE_OPERATION_ENUMERATOR
};

// The operation's name, as the library exports it.
const char* NameOf(Operation operation);

// The result returned by a call that the script does not provide for.
inline constexpr std::int32_t kUnscriptedResult = -999;

struct ScriptedStep {
    Operation operation{};
    std::int32_t result = 0;
    std::string output;       // written at the start of the output buffer
    std::string input;        // written at the start of the input text
    std::exception_ptr error; // thrown instead of returning

    ScriptedStep& returns(std::int32_t value) {
        result = value;
        return *this;
    }
    ScriptedStep& writes(std::string bytes) {
        output = std::move(bytes);
        return *this;
    }
    ScriptedStep& writesInput(std::string bytes) {
        input = std::move(bytes);
        return *this;
    }
    template <typename Error>
    ScriptedStep& throws(Error e) {
        error = std::make_exception_ptr(std::move(e));
        return *this;
    }
};

// A step for `operation` that writes `output` at the start of the output
// buffer and returns `result`.
inline ScriptedStep Step(Operation operation, std::int32_t result, std::string output = {}) {
    ScriptedStep step;
    step.operation = operation;
    step.result = result;
    step.output = std::move(output);
    return step;
}

// One call as the fake received it, rendered as one line, for example
//   PAD_HexBlock(out="", cap=0, in="0A", block=8, options=0)
//   CNV_HexStrFromBytes(out=null, cap=0, in=[0AFF], len=2)
//   CNV_BytesFromHexStr(out=scratch(00), cap=0, in="0AFF")
//   TDEA_BytesMode(out=in, in=[...], len=16, key=[...], dir=-1, mode="CBC", iv=[...])
// Texts are shown up to their terminating zero in double quotes (bytes
// outside printable ASCII as \xNN), byte buffers in upper-case hex between
// brackets, an output that is the input itself as out=in (or in=out), and a
// byte output of capacity 0 as scratch(value of its one byte).
struct RecordedCall {
    Operation operation;
    std::string description;
};

class ScriptedLibrary : public Library {
public:
    ScriptedLibrary() = default;
    ScriptedLibrary(const ScriptedLibrary&) = delete;
    ScriptedLibrary& operator=(const ScriptedLibrary&) = delete;
    ~ScriptedLibrary() override;

    // Appends a step to the script; the reference stays valid.
    ScriptedStep& expect(Operation operation);
    void expect(const ScriptedStep& step) { script_.push_back(step); }

    const std::vector<RecordedCall>& calls() const { return calls_; }
    std::vector<std::string> descriptions() const;
    std::size_t stepsLeft() const { return script_.size(); }

#define KESTRUNE_SCRIPTED_OPERATION(result, name, parameters, arguments) result name parameters override;
    TQVELMORA_OPERATIONS(KESTRUNE_SCRIPTED_OPERATION)
#undef KESTRUNE_SCRIPTED_OPERATION

    // A buffer of the caller's that a step may write into.
    struct Buffer {
        void* data;
        std::size_t size;
    };
    // One call as the fake reads it: its description, and the output and the
    // input text that a step writes into.
    struct SeenCall {
        std::string description;
        Buffer output;
        Buffer input;
    };

private:
    // Records the call, takes the next step and applies its writes; returns
    // the step's result or throws its error.
    std::int32_t answer(Operation operation, SeenCall call);

    std::deque<ScriptedStep> script_;
    std::vector<RecordedCall> calls_;
};

} // namespace kestrune::testing
