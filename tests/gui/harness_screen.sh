#!/usr/bin/env bash
# The screens that the window tests run on never start afresh between two clients (a program that
# connects then can find no display): a mark that one short-lived client leaves on the root
# window is still there for the next, on the display the test was given and on a screen of its
# own.
#   harness_screen.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/helpers.sh"

command -v xprop >/dev/null || { echo "no xprop"; exit 77; }
[ -n "${DISPLAY:-}" ] || command -v Xvfb >/dev/null || { echo "no display and no Xvfb"; exit 77; }
work=$(mktemp -d)

keeps_mark() {
  local mark="quellion-$$-$1"
  xprop -root -f _QUELLION_TEST_MARK 8s -set _QUELLION_TEST_MARK "$mark" || fail "$1: no mark set on $DISPLAY"
  # A server starts afresh as soon as it has seen its last client go.
  sleep 0.3
  xprop -root _QUELLION_TEST_MARK 2>/dev/null | grep -qF "\"$mark\"" ||
    fail "$1: the screen $DISPLAY started afresh between two clients"
  xprop -root -remove _QUELLION_TEST_MARK
}

checked=
if [ -n "${DISPLAY:-}" ]; then
  keeps_mark given
  checked="the given display"
fi
if command -v Xvfb >/dev/null; then
  own_screen 640x480
  keeps_mark own
  checked="${checked:+$checked and }a screen of the test's own"
fi
echo "$checked kept a client's mark for the next client"
