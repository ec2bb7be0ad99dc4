/*
 * Fuzzes the conversion of hex text to bytes.
 */
#include "FuzzTarget.h"
#include "HexCalls.h"

KESTRUNE_FUZZ_TARGET(kestrune::harness::DrawBytesFromHexStr)
