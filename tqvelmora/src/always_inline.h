// The library's inlining attributes, spelled once. Code shared by the
// instruction-set paths' sources must be inlined into each of them: a copy
// emitted out of line in one path's file could be linked into another's (see
// cpu_paths.h). TQV_NEVER_INLINE keeps a function's frame its own: one copy
// of a long body serving every call, or a frame that a later wipe must reach.
#ifndef TQVELMORA_ALWAYS_INLINE_H
#define TQVELMORA_ALWAYS_INLINE_H

#if defined(__GNUC__) || defined(__clang__)
#  define TQV_ALWAYS_INLINE inline __attribute__((always_inline))
#  define TQV_NEVER_INLINE  __attribute__((noinline))
#else
#  define TQV_ALWAYS_INLINE inline
#  define TQV_NEVER_INLINE
#endif

#endif
