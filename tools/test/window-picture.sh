#!/usr/bin/env bash
# Takes the README's picture: the window after Run1 with the default design.
# Needs Xvfb, xauth, xdotool, xwd (x11-apps) and ImageMagick's convert.
#
#   tools/test/window-picture.sh PROGRAM [OUTPUT.png]
set -euo pipefail
program=$1
output=${2:-docs/run1.png}
# The display is the tests' own (tests/support/virtual_display.py): it never
# resets and is ended so that it leaves nothing in /tmp. Without a window
# manager the window opens at its design position (101, 49) with no frame;
# Run1 is the first item of its menu bar.
# The program's runtime folder is a scratch one too.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime python3 "$(dirname "$0")/../../tests/support/virtual_display.py" --screen 1024x768x24 -- bash -c '
    "$0" & sleep 1.5
    xdotool mousemove 122 57 click 1
    sleep 0.7
    xwd -root -silent | convert xwd:- -crop 590x495+101+49 "$1"
    kill %1' "$program" "$output"
