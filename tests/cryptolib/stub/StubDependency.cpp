// A library that one stand-in for tqVelmora needs (StubNeedsDependency.cpp),
// built in a folder of its own where the loader does not look for it.

#if defined(_WIN32)
#  define STUB_EXPORT __declspec(dllexport)
#else
#  define STUB_EXPORT __attribute__((visibility("default")))
#endif

extern "C" STUB_EXPORT int StubDependencyValue() { return 7; }
