/* What the stand-in library (StubTqVelmora.c) returns, shared with the tests
 * that check it. The values sit at the edges of the 32-bit range and on both
 * sides of zero, so a result that is cut, widened or sign-flipped shows. */
#ifndef STUB_TQVELMORA_H
#define STUB_TQVELMORA_H

#define STUB_RECORD_CAPACITY 512

#define STUB_RESULT_NULL_OUTPUT         424242
#define STUB_RESULT_CNV_HEXSTRFROMBYTES 2147483647
#define STUB_RESULT_CNV_BYTESFROMHEXSTR (-2147483647 - 1)
#define STUB_RESULT_PAD_BYTESBLOCK      16
#define STUB_RESULT_PAD_UNPADBYTES      (-8)
#define STUB_RESULT_PAD_HEXBLOCK        305419896
#define STUB_RESULT_PAD_UNPADHEX        0
#define STUB_RESULT_TDEA_BYTESMODE      (-1)
#define STUB_RESULT_TDEA_HEXMODE        (-11)

#endif
