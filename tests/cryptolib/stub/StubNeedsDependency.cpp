// Linked into the stand-in that needs another library: an exported call into
// that library, which the linker keeps, so that the stand-in cannot be loaded
// where the other library cannot be found.

#if defined(_WIN32)
#  define STUB_EXPORT __declspec(dllexport)
#else
#  define STUB_EXPORT __attribute__((visibility("default")))
#endif

extern "C" int StubDependencyValue();

extern "C" STUB_EXPORT int StubNeedsDependency() { return StubDependencyValue(); }
