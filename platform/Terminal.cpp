/*
 * Checks whether standard input is a terminal and consumes one line of it.
 */
#include "platform/Terminal.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

bool StandardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

void WaitForEnter() {
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

}  // namespace platform
