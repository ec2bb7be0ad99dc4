#pragma once
// One libFuzzer entry point: the input answers the harness's questions,
// the call drawn from them goes to the real library, and any departure from
// the contract or the reference is printed and aborts the run (libFuzzer
// then keeps the input as a crash file).

#include "Choices.h"
#include "LinkedTqVelmora.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#define KESTRUNE_FUZZ_TARGET(Draw)                                                                                     \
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
