#!/bin/bash
# Repeats the tests that start an X server, the end-to-end tests (on X11
# and as a Wayland client of mutter, weston and KWin, the colour schemes on
# both, and the window geometry under mutter) and the print-spooler test,
# each many times in a row while one busy loop per core
# loads the machine, and counts the runs that fail. After every run it also
# checks that the run left nothing behind: no X socket that nothing listens
# on, no X lock file of a process that is gone, no scratch folder of a run
# that passed. Each failed run's output is kept in the log folder that is
# printed first. The busy loops end with the script, however it ends.
#
# Usage: tools/test/repeat-under-load.sh BUILD [E2E_RUNS [SPOOLER_RUNS]]
#   BUILD         a built test folder, e.g. build/test
#   E2E_RUNS      runs of each end-to-end test (default 100)
#   SPOOLER_RUNS  runs of print.spooler (default 50)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BUILD [E2E_RUNS [SPOOLER_RUNS]]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
e2e_runs=${2:-100}
e2e_tests=(e2e_holelayout e2e_holelayout_wayland e2e_holelayout_wayland_weston e2e_holelayout_wayland_kwin
    e2e_colour_schemes e2e_colour_schemes_wayland e2e_mutter_window_geometry)
spooler_runs=${3:-50}
logs="$build/repeat-under-load/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$logs"
echo "== logs of failed runs in $logs"

loops=()
end_loops() {
    [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap end_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    loops+=($!)
done
echo "== ${#loops[@]} busy loops"

# X sockets that nothing listens on and X locks whose process is gone.
stale_x_files() {
    python3 - <<'EOF'
import glob, os, socket
for path in sorted(glob.glob("/tmp/.X11-unix/X*")):
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
    except ConnectionRefusedError:
        print(path)
    except OSError:
        pass
    finally:
        probe.close()
for path in sorted(glob.glob("/tmp/.X*-lock")):
    try:
        pid = int(open(path).read().strip())
    except (OSError, ValueError):
        continue
    if not os.path.exists("/proc/%d" % pid):
        print(path)
EOF
}

# Runs one test COUNT times; prints its counts and adds to the totals.
failed_total=0
left_total=0
repeat() {
    local test=$1 count=$2 failed=0 left=0 started=$SECONDS
    local i log stale_before stale_after new_files folder
    for i in $(seq "$count"); do
        log="$logs/$test-$i.log"
        stale_before=$(stale_x_files)
        local passed=true
        ctest --test-dir "$build" -R "^${test//./\\.}\$" -V >"$log" 2>&1 || passed=false
        grep -q '100% tests passed' "$log" || passed=false
        stale_after=$(stale_x_files)
        new_files=$(comm -13 <(sort <<<"$stale_before") <(sort <<<"$stale_after"))
        # The folder that the run's display lived in goes with a passing run.
        if $passed; then
            folder=$(sed -n 's/.*virtual display :[0-9]*, Xvfb process [0-9]*, in //p' "$log")
            for f in $folder; do
                if [ -e "$f" ]; then new_files+=$'\n'"$f"; fi
            done
        fi
        new_files=$(sed '/^$/d' <<<"$new_files")
        if [ -n "$new_files" ]; then
            left=$((left + 1))
            echo "   $test run $i left behind:" $new_files
            echo "left behind: $new_files" >>"$log"
        fi
        if $passed; then
            [ -n "$new_files" ] || rm -f "$log"
        else
            failed=$((failed + 1))
            echo "   $test run $i FAILED: $log"
        fi
    done
    echo "== $test: $count runs, $failed failed, $left left files behind ($((SECONDS - started)) s)"
    failed_total=$((failed_total + failed))
    left_total=$((left_total + left))
}

for test in "${e2e_tests[@]}"; do
    repeat "$test" "$e2e_runs"
done
repeat print.spooler "$spooler_runs"
runs=$((${#e2e_tests[@]} * e2e_runs + spooler_runs))
echo "== $((runs - failed_total)) passed, $failed_total failed, $left_total left files behind"
[ "$failed_total" -eq 0 ] && [ "$left_total" -eq 0 ]
