/*
 * Builds the click dispatch over the handlers and the handlers over the context; both keep
 * references, so the members must stay declared in that order.
 */
#include "Program.h"

#include <utility>

namespace kestrune {

Program::Program(MessageBoxes& boxes, Terminate terminate)
    : context_{library_, settings_, boxes}, handlers_(context_), dispatch_(handlers_, boxes, std::move(terminate)) {}

Program::Program(MessageBoxes& boxes, LastReport& lastReport, Terminate terminate)
    : context_{library_, settings_, boxes}, handlers_(context_),
      dispatch_(handlers_, boxes, lastReport, std::move(terminate)) {}

} // namespace kestrune
