# shellcheck shell=bash
# Sourced by the bash scripts that run programs of the Windows build under
# Wine (tools/windows/wine-run.sh, tools/windows/check-installer.sh), and run
# by the end-to-end test under Wine, which takes over what it sets
# (tests/windows/wine_env.py): the one place where they find Wine and set up
# what it sees.
#
#   wine_find
#       Sets wine, the 64-bit loader, and wineserver, the server of the same
#       Wine. Debian 12 and 13 have the 64-bit loader in Wine's own folder
#       (/usr/lib/wine/wine64, beside wineserver64); another Wine may have a
#       single loader for both, on PATH. The server is the one beside the
#       loader, else the one on PATH. Fails, saying so, when Wine is missing.
#   wine_environment PREFIX
#       Makes the folder PREFIX when missing and exports it as WINEPREFIX,
#       with the rest of Wine's environment (below).
#   wine_forget_server_folder
#       Removes the folder in /tmp that the prefix's last server kept its
#       socket in; after the server has ended.
#
# WINEDEBUG is -all and WINEDLLOVERRIDES the one below unless the caller
# sets them.

wine_find() {
    local candidate folder
    wine=
    wineserver=
    for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" /usr/lib/wine/wine \
        "$(command -v wine || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            wine=$candidate
            break
        fi
    done
    if [ -z "$wine" ]; then
        echo "Wine is not installed (Debian packages wine and wine64)" >&2
        return 1
    fi
    folder=$(dirname "$wine")
    for candidate in "$folder/wineserver64" "$folder/wineserver" "$(command -v wineserver || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            wineserver=$candidate
            break
        fi
    done
    if [ -z "$wineserver" ]; then
        echo "Wine's wineserver is not installed (Debian packages wine and wine64)" >&2
        return 1
    fi
}

wine_environment() {
    mkdir -p "$1"
    WINEPREFIX=$(cd "$1" && pwd)
    export WINEPREFIX
    export WINEDEBUG=${WINEDEBUG:--all}
    # No offer to download Mono or Gecko when the prefix is made, and no
    # menu entries, icons or file types of Wine's in the user's desktop
    # folders (~/.local/share, ~/.config/menus), where winemenubuilder would
    # copy a program's Start-menu entry and the prefix's file types.
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
    # Nor a shader cache of Mesa's in ~/.cache (Wine's OpenGL on a display).
    export MESA_SHADER_CACHE_DISABLE=true
    # Wine 10 of Debian 13 aborts at start when TMPDIR is set, to any folder
    # and /tmp too: wine64 and wineserver64 alike end with "free(): invalid
    # pointer" (SIGABRT). Wine 8 of Debian 12 runs either way, and puts the
    # server's folder under TMPDIR when it is set.
    unset TMPDIR
}

# Debian's Wine (8 and 10) puts the server's socket in a folder of its own
# in /tmp (wine-XXXXXX), named in the prefix's file wineserver, which
# outlives the server; while that file is there every server of the prefix
# uses the same folder, and without it the next start makes a new one.
wine_forget_server_folder() {
    local folder
    if [ -f "$WINEPREFIX/wineserver" ]; then
        folder=$(cat "$WINEPREFIX/wineserver")
        case $folder in
            wine-??????) rm -rf "/tmp/$folder" ;;
        esac
        rm -f "$WINEPREFIX/wineserver"
    fi
}
