#!/bin/bash
# Runs a program of the Windows build under Wine (64-bit), in a Wine prefix
# of its own, finding the DLLs it needs in the Linux folders named.
#
# Usage:
#   tools/windows/wine-run.sh --prefix DIR [--dll-path DIR[:DIR...]] [--] PROGRAM.exe [ARGUMENTS...]
#   tools/windows/wine-run.sh --prefix DIR --start-server
#   tools/windows/wine-run.sh --prefix DIR --stop-server
#
# --prefix     the Wine prefix; --start-server creates it when missing and
#              starts its wineserver, which then stays until --stop-server.
#              Start it before running several programs at once (they would
#              race to create the prefix) and around a whole test run:
#              without it, Wine's services of the first program outlive it
#              and hold its output open, so that it seems to last the run.
# --dll-path   folders holding DLLs for the program (mingw-w64's runtime,
#              Qt's bin), searched through WINEPATH.
#
# Wine hands no QT_* variable of Linux to a Windows program (it would be
# meant for Linux's Qt); those set here reach the program, as Wine passes
# WINEQT_* on as QT_*. Wine is found and set up as tools/windows/wine-env.sh
# says (WINEDEBUG is -all unless set, TMPDIR unset). The exit status is the
# program's. CMake's CMAKE_CROSSCOMPILING_EMULATOR can name this script with
# its options, the last one "--".
set -euo pipefail

usage() {
    sed -n '5,8p' "$0" | sed 's/^# //' >&2
    exit 2
}

prefix=
dll_path=
action=run
while [ $# -gt 0 ]; do
    case $1 in
        --prefix) prefix=$2; shift 2 ;;
        --dll-path) dll_path=$2; shift 2 ;;
        --start-server) action=start; shift ;;
        --stop-server) action=stop; shift ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ -n "$prefix" ] || usage
[ "$action" != run ] || [ $# -gt 0 ] || usage

# shellcheck source=SCRIPTDIR/wine-env.sh
source "$(dirname "$0")/wine-env.sh"
wine_find
wine_environment "$prefix"

case $action in
    start)
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$wine" wineboot --init >/dev/null 2>&1
            "$wineserver" --wait
        fi
        "$wineserver" --persistent
        # Wine starts its services with the first program and they hold on
        # to that program's output: let them start here, holding nothing.
        "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
        exit 0
        ;;
    stop)
        "$wineserver" --kill || true
        "$wineserver" --wait 2>/dev/null || true
        wine_forget_server_folder
        exit 0
        ;;
esac

# Wine's Z: drive is the Linux root.
windows_path() { local p=$1; p=${p//\//\\}; echo "Z:$p"; }
if [ -n "$dll_path" ]; then
    winepath=
    IFS=: read -r -a folders <<<"$dll_path"
    for folder in "${folders[@]}"; do
        winepath+="${winepath:+;}$(windows_path "$folder")"
    done
    export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"
fi

for name in $(compgen -e); do
    if [[ $name == QT_* ]]; then export "WINE$name=${!name}"; fi
done

exec "$wine" "$@"
