#pragma once
// A record that memory ran out somewhere below the caller.
//
// Some layers turn a failed allocation into an ordinary failure so that no
// exception crosses them (a parse that fails, a file that is not read). They
// note it here, so that a program can tell its user that memory ran out
// instead of blaming the input: it compares the count before and after a step.

#include <cstdint>

// Notes a failed allocation; safe from any thread.
void NoteMemoryShortage() noexcept;

// How many failed allocations were noted in this process so far.
std::uint64_t MemoryShortageCount() noexcept;
