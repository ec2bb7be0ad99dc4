#pragma once
// The sentences that the binding's failures carry: the user reads them in the
// error box, so each cause has one plain sentence that names the file once.
// Paths come in UTF-8, as the sentences are.

#include "OpenFailure.h"

#include <string>
#include <vector>

namespace kestrune {

// The library `fileName` is in none of `folders` (which may be none).
std::string LibraryNotFound(const std::string& fileName, const std::vector<std::string>& folders);

// The library `file` is there but cannot be used; `failure` is not Missing.
std::string LibraryNotOpened(const std::string& file, const OpenFailure& failure);

// The library `file` has no operation `name`.
std::string OperationNotFound(const std::string& file, const std::string& name);

} // namespace kestrune
