#pragma once
// One libFuzzer entry point: the input answers the harness's questions,
// the call drawn from them goes to the real library, and any departure from
// the contract or the reference is printed and aborts the run (libFuzzer
// then keeps the input as a crash file).
//
// The library is its static copy, on the instruction-set path named in
// TQV_TEST_CPU_PATH (the widest this CPU runs if unset); a path this CPU
// cannot run ends the target before it fuzzes, with a line that ctest counts
// as a skip.

#include "Choices.h"
#include "CpuPathChoice.h"
#include "LinkedTqVelmora.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define KESTRUNE_FUZZ_TARGET(Draw)                                                                                     \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                                                                 \
    using namespace kestrune::testing;                                                                                 \
    if (const int status = StatusUnlessTaken(TakeCpuPath(std::getenv("TQV_TEST_CPU_PATH")))) std::exit(status);        \
    return 0;                                                                                                          \
  }                                                                                                                    \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {                                  \
    kestrune::harness::SequentialChoices choices(data, size);                                                          \
    kestrune::testing::LinkedTqVelmora lib;                                                                            \
    const std::string failure = kestrune::harness::Check(lib, Draw(choices));                                          \
    if (!failure.empty()) {                                                                                            \
      std::fprintf(stderr, "contract broken: %s\n", failure.c_str());                                                  \
      std::abort();                                                                                                    \
    }                                                                                                                  \
    return 0;                                                                                                          \
  }
