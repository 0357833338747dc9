#pragma once
// Whether the program talks to a person: a console program waits for a key
// only when someone can press it, so that a run under CI never hangs.

namespace platform {

// Standard input is a terminal.
bool StandardInputIsTerminal();

// Reads standard input up to and including the next line end (or its end).
void WaitForEnter();

}  // namespace platform
