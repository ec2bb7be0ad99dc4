#pragma once
// The program's view of tqVelmora: its operations with their raw C arguments
// and results, one virtual function each, made from the library's list of
// operations (see tqVelmora.h for what each one does). The real binding loads
// the shared library; tests substitute scripted fakes.

#include "tqVelmoraOperations.h"

namespace kestrune {

class Library {
public:
    virtual ~Library() = default;

#define KESTRUNE_LIBRARY_OPERATION(result, name, parameters, arguments) virtual result name parameters = 0;
    TQVELMORA_OPERATIONS(KESTRUNE_LIBRARY_OPERATION)
#undef KESTRUNE_LIBRARY_OPERATION
};

} // namespace kestrune
