#include "LinkedTqVelmora.h"

#include "tqVelmora.h"

namespace kestrune::testing {

#define KESTRUNE_LINKED_OPERATION(result, name, parameters, arguments)                                                 \
  result LinkedTqVelmora::name parameters { return ::name arguments; }
TQVELMORA_OPERATIONS(KESTRUNE_LINKED_OPERATION)
#undef KESTRUNE_LINKED_OPERATION

} // namespace kestrune::testing
