#!/bin/bash
# Checks the Windows installer under Wine, in a private Wine folder
# (WINEPREFIX) on a private virtual display, once for all users (/AllUsers:
# Program Files, HKLM) and once for the current user (/CurrentUser: its own
# programs folder, HKCU):
#  - /S installs without asking; the installed files are exactly those of
#    the zip, byte for byte, with the uninstaller beside them;
#  - the Start-menu entry is there, pointing at the program with its icon;
#  - the uninstall key has every value Windows' list of programs shows;
#  - the installed program starts and opens its window;
#  - the uninstaller (/S) leaves no file, no folder and no registry entry of
#    the program.
# Exit code 0: all of it holds; 1: something does not (said on stderr);
# 2: wrong use.
#
# Usage: tools/windows/check-installer.sh [SETUP.EXE [ZIP]]
# By default the installer and zip that scripts/package-windows.sh wrote.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -gt 2 ]; then
    echo "usage: $0 [SETUP.EXE [ZIP]]" >&2
    exit 2
fi
setup=${1:-$(find build/package -maxdepth 1 -name 'holelayout-*-setup-x64.exe' 2>/dev/null | head -n 1)}
zip=${2:-$(find build/package -maxdepth 1 -name 'holelayout-*-windows-x64.zip' 2>/dev/null | head -n 1)}
if [ ! -f "$setup" ] || [ ! -f "$zip" ]; then
    echo "No installer or zip; write them with: bash scripts/package-windows.sh" >&2
    exit 2
fi
setup=$(realpath "$setup")
zip=$(realpath "$zip")

source scripts/packages.sh
install_missing "${WINDOWS_RELEASE_PACKAGES[@]}"

# shellcheck source=SCRIPTDIR/wine-env.sh
source tools/windows/wine-env.sh
wine_find

# The checks run on a private virtual display (the tests' own helper): this
# script runs itself again there.
if [ "${HOLELAYOUT_ON_DISPLAY:-}" != 1 ]; then
    HOLELAYOUT_ON_DISPLAY=1 exec python3 tests/support/virtual_display.py -- bash "$0" "$setup" "$zip"
fi

# The scratch folder holds the Wine folder and everything else; it goes at
# the end, after this Wine folder's server has ended.
scratch=$(mktemp -d)
wine_environment "$scratch/wine"
# The caches that would go into ~/.cache (fontconfig's of font folders
# newer than the system's cache) go with the scratch folder, and Wine finds
# no session bus that it would have dbus-launch start on the display and
# note in ~/.dbus.
export XDG_CACHE_HOME=$scratch/cache DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$XDG_CACHE_HOME/fontconfig"
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    wine_forget_server_folder
    rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
# verdict OK_TEXT FAIL_TEXT COMMAND...: says ok or FAIL as the command holds.
verdict() {
    local ok=$1 failed=$2
    shift 2
    if "$@"; then pass "$ok"; else fail "$failed"; fi
}
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# The files the zip holds, relative to its top folder, and their contents.
mkdir "$scratch/zip"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$scratch/zip"
zip_folder=$(ls -d "$scratch"/zip/*/)
(cd "$zip_folder" && find . -type f | sort) >"$scratch/zip-files"
version=$(basename "$zip" | sed -n 's/^holelayout-\(.*\)-windows-x64\.zip$/\1/p')

drive_c=$WINEPREFIX/drive_c
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\holelayout'

# The value of a registry entry, as reg query prints it (empty if absent,
# which the caller then reports). Wine now and then ends a program with
# status 1 before it starts, as the Windows tests' second run allows for:
# a failed query is asked once more, and a failure never ends the check
# unsaid.
reg_value() {
    local answer
    answer=$("$wine" reg query "$1\\$uninstall_key" /v "$2" 2>/dev/null) ||
        answer=$("$wine" reg query "$1\\$uninstall_key" /v "$2" 2>/dev/null) || answer=
    tr -d '\r' <<<"$answer" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# Waits until the display has a window with the program's title, or gives
# up after a minute.
window_appears() {
    local title="Collander and Sprinkler Head Designs" waited=0
    until xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; do
        [ $waited -ge 60 ] && return 1
        sleep 1
        waited=$((waited + 1))
    done
}

check_mode() {
    local mode=$1 root=$2 folder=$3 start_menu=$4
    local windows_folder linux_folder
    echo "== installing for $mode"
    if ! "$wine" "$setup" /S "/$mode"; then
        fail "$mode: the installer exited with an error"
        return
    fi
    "$wineserver" -w
    linux_folder=$drive_c/$folder
    windows_folder="C:\\${folder//\//\\}"

    # The installed files: the zip's, and the uninstaller.
    if [ ! -d "$linux_folder" ]; then
        fail "$mode: nothing in $windows_folder"
        return
    fi
    (cd "$linux_folder" && find . -type f ! -path ./uninstall.exe | sort) >"$scratch/installed-files"
    if diff -u "$scratch/zip-files" "$scratch/installed-files"; then
        pass "$mode: $(wc -l <"$scratch/installed-files") files in $windows_folder, the zip's"
    else
        fail "$mode: the installed files are not the zip's (diff above)"
    fi
    local file differing=0
    while read -r file; do
        cmp -s "$zip_folder/$file" "$linux_folder/$file" || { fail "$mode: $file differs from the zip's"; differing=1; }
    done <"$scratch/zip-files"
    if [ $differing -eq 0 ]; then pass "$mode: every file as in the zip"; fi
    verdict "$mode: uninstall.exe" "$mode: no uninstall.exe" test -f "$linux_folder/uninstall.exe"

    # The Start-menu entry, pointing at the program and its icon.
    local link="$drive_c/$start_menu/Hole Layout.lnk"
    if [ -f "$link" ] && strings -e l "$link" | grep -qiF "$windows_folder\\holelayout.exe"; then
        pass "$mode: Start-menu entry to $windows_folder\\holelayout.exe"
    else
        fail "$mode: no Start-menu entry \"$start_menu/Hole Layout.lnk\" to the program"
    fi

    # The uninstall key.
    local name expected actual
    while IFS='|' read -r name expected; do
        actual=$(reg_value "$root" "$name")
        if [ "$actual" = "$expected" ]; then
            pass "$mode: $root\\...\\holelayout $name = $actual"
        else
            fail "$mode: $root\\...\\holelayout $name is \"$actual\", not \"$expected\""
        fi
    done <<EOF
DisplayName|Hole Layout
DisplayVersion|$version
DisplayIcon|"$windows_folder\\holelayout.exe",0
InstallLocation|$windows_folder
UninstallString|"$windows_folder\\uninstall.exe" /$mode
QuietUninstallString|"$windows_folder\\uninstall.exe" /$mode /S
NoModify|0x1
NoRepair|0x1
EOF
    # The size: the installed files', in whole KiB.
    local size expected_size
    size=$(reg_value "$root" EstimatedSize)
    expected_size=$(cd "$zip_folder" && find . -type f -printf '%s\n' |
        awk '{ total += $1 } END { print int((total + 1023) / 1024) }')
    if [ -n "$size" ] && [ $((size)) -eq "$expected_size" ]; then
        pass "$mode: EstimatedSize = $((size)) KiB"
    else
        fail "$mode: EstimatedSize is \"$size\", not $expected_size KiB"
    fi

    # The installed program starts and opens its window.
    "$wine" "$windows_folder\\holelayout.exe" &
    local program=$!
    if window_appears && kill -0 $program 2>/dev/null; then
        pass "$mode: the installed program opened its window"
    else
        fail "$mode: the installed program opened no window"
    fi
    kill $program 2>/dev/null || true
    wait $program 2>/dev/null || true
    "$wineserver" -w

    # The uninstaller copies itself into the temporary folder and runs from
    # there; waiting for the Wine server to end waits for that copy too.
    echo "== uninstalling for $mode"
    if ! "$wine" "$windows_folder\\uninstall.exe" /S "/$mode"; then
        fail "$mode: the uninstaller exited with an error"
    fi
    timeout 120 "$wineserver" -w || fail "$mode: the uninstaller did not end within 2 minutes"
    verdict "$mode: $windows_folder is gone" \
        "$mode: $windows_folder is still there: $(cd "$linux_folder" 2>/dev/null && find . -mindepth 1 | head | tr "\n" " ")" \
        test ! -e "$linux_folder"
    verdict "$mode: the Start-menu entry is gone" "$mode: the Start-menu entry is still there" \
        test ! -e "$link"
    if "$wine" reg query "$root\\$uninstall_key" >/dev/null 2>&1; then
        fail "$mode: the uninstall key is still there"
    else
        pass "$mode: the uninstall key is gone"
    fi
    # Nothing anywhere in the Wine folder's files or registry names the program.
    local left
    left=$(cd "$drive_c" && find . \( -iname '*holelayout*' -o -iname 'Hole Layout*' \) | head | tr "\n" " ")
    verdict "$mode: no file named for the program is left" "$mode: left behind: $left" test -z "$left"
    left=$(grep -il 'holelayout' "$WINEPREFIX"/*.reg || true)
    verdict "$mode: the registry names the program nowhere" \
        "$mode: the registry still names the program: $(grep -i 'holelayout' "$WINEPREFIX"/*.reg | head -n 5)" \
        test -z "$left"
}

run_checks() {
    echo "== a fresh Wine folder"
    "$wine" wineboot --init
    "$wineserver" -w
    # Wine names the user's folder after the Linux user.
    local user
    user=$(id -un)
    check_mode AllUsers HKLM "Program Files/holelayout" \
        "ProgramData/Microsoft/Windows/Start Menu/Programs"
    check_mode CurrentUser HKCU "users/$user/AppData/Local/Programs/holelayout" \
        "users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
    if [ $failures -ne 0 ]; then
        echo "== $failures checks of the installer failed" >&2
        return 1
    fi
    echo "== the installer installs, starts and uninstalls cleanly, for all users and for one"
}

run_checks
