/*
 * Fuzzes Triple-DES on raw bytes, one call per input.
 */
#include "FuzzTarget.h"
#include "TdeaCalls.h"

KESTRUNE_FUZZ_TARGET(kestrune::harness::DrawTdeaBytes)
