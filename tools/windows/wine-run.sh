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
# WINEQT_* on as QT_*. WINEDEBUG is -all unless set. The exit status is the
# program's. CMake's CMAKE_CROSSCOMPILING_EMULATOR can name this script
# with its options, the last one "--".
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

# Debian 12 has the 64-bit loader only in Wine's own folder; other releases
# may have a single loader for both.
loader=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" /usr/lib/wine/wine \
    "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        loader=$candidate
        break
    fi
done
server=
for candidate in "$(command -v wineserver || true)" /usr/lib/wine/wineserver64 \
    /usr/lib/wine/wineserver; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        server=$candidate
        break
    fi
done
if [ -z "$loader" ] || [ -z "$server" ]; then
    echo "wine-run: Wine is not installed (Debian packages wine and wine64)" >&2
    exit 1
fi

mkdir -p "$prefix"
WINEPREFIX=$(cd "$prefix" && pwd)
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No offer to download Mono or Gecko when the prefix is made, and no menu
# entries or file types of Wine's in the user's desktop folders.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
# Nor a shader cache of Mesa's in ~/.cache (Wine's OpenGL on a display).
export MESA_SHADER_CACHE_DISABLE=true
# Wine 10 of Debian 13 aborts at start when TMPDIR is set.
unset TMPDIR

case $action in
    start)
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$loader" wineboot --init >/dev/null 2>&1
            "$server" --wait
        fi
        "$server" --persistent
        # Wine starts its services with the first program and they hold on
        # to that program's output: let them start here, holding nothing.
        "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1
        exit 0
        ;;
    stop)
        "$server" --kill || true
        "$server" --wait 2>/dev/null || true
        # Wine 10 of Debian 13 puts the server's socket in a folder of its
        # own in /tmp (wine-XXXXXX), named in the prefix's file wineserver,
        # which outlives the server: the next start makes a new one.
        if [ -f "$WINEPREFIX/wineserver" ]; then
            folder=$(cat "$WINEPREFIX/wineserver")
            case $folder in
                wine-??????) rm -rf "/tmp/$folder" ;;
            esac
            rm -f "$WINEPREFIX/wineserver"
        fi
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

exec "$loader" "$@"
