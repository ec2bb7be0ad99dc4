#pragma once
// The real tqVelmora, linked into a test executable and called directly
// (the program itself loads it at run time through its binding).

#include "Library.h"

namespace kestrune::testing {

class LinkedTqVelmora : public Library {
public:
#define KESTRUNE_LINKED_OPERATION(result, name, parameters, arguments) result name parameters override;
    TQVELMORA_OPERATIONS(KESTRUNE_LINKED_OPERATION)
#undef KESTRUNE_LINKED_OPERATION
};

} // namespace kestrune::testing
