#pragma once
// Memory set aside at start for the last report. When an allocation fails,
// the reserve is given back to the system, so that what runs next (the rest
// of the toolkit's work, the box that reports the error) finds room, and the
// program takes note that memory ran short: the click ends with that report
// as soon as control is back in the program's own code.

#include <cstddef>

namespace kestrune::memory {

// Maps `bytes` of memory, untouched, to be given back at the first failure.
// Once per process; later calls do nothing.
void SetReserveAside(std::size_t bytes) noexcept;

// Gives the reserve back to the system, and notes that memory ran short.
// False if there was no reserve to give (none set aside, or already given).
bool GiveBackReserve() noexcept;

// Sets the reserve aside again after a failure that giving it back did not
// cure (a single request larger than the reserve): if the memory is there to
// be had, memory has not run short after all. Does nothing unless the
// reserve has been given back.
void TakeReserveBack() noexcept;

// Whether a reserve was set aside and has since been given back for good.
bool RanShort() noexcept;

} // namespace kestrune::memory
