/*
 * Fuzzes the wrapper calls, one drawn from each input.
 */
#include "FuzzTarget.h"
#include "WrapperCalls.h"

KESTRUNE_FUZZ_TARGET(kestrune::harness::DrawWrapperCall)
