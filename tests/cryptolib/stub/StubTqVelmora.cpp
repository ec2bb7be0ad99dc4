// A stand-in for libtqVelmora.so that the binding's tests load instead of the
// real library, with every operation of the library's list. Each operation
// writes a record of the call into its output buffer, "<variant> <operation>
// <arguments...>" with numbers in decimal and pointers as %p (texts too: their
// contents are the caller's), and returns stub::ResultOf(its name), so a test
// sees exactly what arrived and what came back. Built twice: complete, and
// with one operation left out (see CMakeLists.txt).

#include "StubTqVelmora.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tqVelmora.h"
#include "tqVelmoraOperations.h"

namespace {

void Append(std::string& record, std::int32_t value) { record += ' ' + std::to_string(value); }

void Append(std::string& record, const void* pointer) {
    char shown[32];
    std::snprintf(shown, sizeof shown, " %p", pointer);
    record += shown;
}

template <typename Output, typename... Arguments>
std::int32_t Record(const char* operation, Output* output, Arguments... arguments) {
    if (output == nullptr) return stub::kResultForNullOutput;
    std::string record = STUB_VARIANT " ";
    record += operation;
    Append(record, static_cast<const void*>(output));
    (Append(record, arguments), ...);
    record.resize(record.size() < stub::kRecordCapacity ? record.size() : stub::kRecordCapacity - 1);
    std::memcpy(output, record.c_str(), record.size() + 1);
    return stub::ResultOf(operation);
}

} // namespace

#define STUB_OPERATION(result, name, parameters, arguments)                                                            \
  extern "C" result name parameters { return Record(#name, KESTRUNE_UNPARENTHESIZED arguments); }
#define KESTRUNE_UNPARENTHESIZED(...) __VA_ARGS__
TQVELMORA_OPERATIONS(STUB_OPERATION)
