#!/bin/bash
# Runs a command in a copy of the project whose files all bear another
# time, with another umask, time zone and locale: what a build writes there
# must not depend on any of those. The copy is the whole project as it
# stands, a .git too (so that the commit time is the same), without its
# build folders.
#
# Usage: tools/lib/run-in-altered-copy.sh FOLDER COMMAND [ARGUMENT...]
# FOLDER is made anew; the command runs inside it.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -lt 2 ]; then
    echo "usage: $0 FOLDER COMMAND [ARGUMENT...]" >&2
    exit 2
fi
copy=$1
shift
rm -rf "$copy"
mkdir -p "$copy"
tar -c --exclude='./build*' . | tar -x -C "$copy"
find "$copy" -exec touch -h -d '2001-02-03 04:05:06' {} +
echo "== second build, in $copy"
cd "$copy"
umask 0002
TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 "$@"
