/*
 * Fuzzes the padding of byte data to whole blocks.
 */
#include "FuzzTarget.h"
#include "PaddingCalls.h"

KESTRUNE_FUZZ_TARGET(kestrune::harness::DrawPadBytesBlock)
