#include "ct.h"

namespace tqv::ct {

#if defined(TQVELMORA_CT_MEMCHECK)
namespace {

// valgrind's request for whether it runs the program: outside it, a few
// register rotations that give 0.
bool running_on_valgrind() { return RUNNING_ON_VALGRIND != 0; }

} // namespace

const bool under_memcheck = running_on_valgrind();

void make_defined(void* p, std::size_t n) { (void)VALGRIND_MAKE_MEM_DEFINED(p, n); }
#endif

} // namespace tqv::ct
