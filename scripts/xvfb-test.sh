#!/usr/bin/env bash
# Runs one test program of the windowed program in its own virtual X server.
#   scripts/xvfb-test.sh <program> [arguments...]
# The toolkit's, GTK's and fontconfig's own leaks are suppressed by library
# (tests/support/gui-lsan.supp); our code stays under the sanitizers. A
# program that does not end within TESLOOM_GUI_TEST_TIMEOUT seconds (600) is
# stopped and fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
supp="$root/tests/support/gui-lsan.supp"
export NO_AT_BRIDGE=1
export GTK_A11Y=none
# A short leak context: with full stacks a library's suppression would also
# hide our own leaks made inside the toolkit's event loop.
export LSAN_OPTIONS="suppressions=$supp:malloc_context_size=3:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# GTK's style sheet parser calls strspn on the rest of its style text at every
# token; AddressSanitizer's strict string checks measure that whole rest each
# time, which made a sixth of every window program's start-up. Without them
# the bytes that each call reads are still checked.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
# Test programs that start at the same moment must not race for one display
# number: each searches upward from its own random start.
# The server repeats no key (-r): the tests press and release keys through
# the server, and under load a release can come late enough for the server
# to repeat the key ("typed.xxxxsl" for "typed.xsl").
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1400x900x24 -nolisten tcp -r" \
  timeout --signal=TERM --kill-after=10 "${TESLOOM_GUI_TEST_TIMEOUT:-600}" "$@"
