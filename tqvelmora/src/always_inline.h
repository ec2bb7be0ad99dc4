// Forces inlining. Code shared by the instruction-set paths' sources must be
// inlined into each of them: a copy emitted out of line in one path's file
// could be linked into another's (see cpu_paths.h).
#ifndef TQVELMORA_ALWAYS_INLINE_H
#define TQVELMORA_ALWAYS_INLINE_H

#if defined(__GNUC__) || defined(__clang__)
#  define TQV_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#  define TQV_ALWAYS_INLINE inline
#endif

#endif
