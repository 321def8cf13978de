# shellcheck shell=bash
# Sourced by the reproducibility checks (tools/debian/check-reproducible.sh,
# tools/windows/check-reproducible.sh), from the project's top folder:
# run_reprotest has Debian's reprotest build a release twice on this
# machine (its "null" virtual server), each time in a fresh copy of the
# project under /tmp: a control build, then an experiment that differs from
# it in everything reprotest can vary here, and it compares the two builds'
# artifacts. Differing, diffoscope explains how, in the log cut short
# (every heading, a few lines of each difference) and whole in a file;
# reprotest_outcome then keeps the first build's artifacts and reports.
#
# The copies hold the project as it stands, uncommitted changes and .git
# too, without its build folders. Both builds get the caller's environment,
# and with it the SOURCE_DATE_EPOCH that scripts/source-date-epoch.sh gives
# in the project, which the build scripts keep: the experiment's user may
# not read the copy's .git, nor does the cross root reach it.
#
# Usage: run_reprotest WORK ARTIFACTS COMMAND [VARIATION...]
#   WORK       a folder, made anew: reprotest's store (WORK/store/control
#              and WORK/store/experiment-1, the artifacts under source-root/;
#              the experiment's is a link to the control's when they are
#              the same), diffoscope's whole report (WORK/diffoscope.txt)
#              and the helpers below (WORK/bin)
#   ARTIFACTS  the artifacts, shell patterns relative to the copy's top
#   COMMAND    the build command, run in the copy's top folder
#   VARIATION  more of reprotest's --variations, e.g. -user_group
# Returns reprotest's status: 0 the same, 1 they differ, anything else a
# build or reprotest failed. As root, or as a user with password-less sudo:
# reprotest's user_group and domain_host variations run through sudo.

# "+all" is every variation: environment, build_path, kernel, aslr,
# num_cpus, time, user_group, fileordering, domain_host, home, locales,
# exec_path, timezone and umask. All of them work for the Debian package and
# the Windows release, as root and as a user with sudo; the cross build
# turns some off (tools/debian/check-reproducible.sh).
reprotest_variations=(
    +all
    # The experiment is built by the account every Debian system has for
    # nobody in particular (reprotest needs one other than the caller).
    "user_group.available+=nobody:$(id -gn nobody 2>/dev/null || echo nogroup)"
    # Its host name is changed in a namespace that sudo makes; without sudo
    # reprotest makes a user namespace, in which the build would run as a
    # mapped root, and which user_group refuses.
    domain_host.use_sudo=1
)

run_reprotest() {
    local work=$1 artifacts=$2 command=$3
    shift 3
    # disorderfs (fileordering), faketime (time), locales-all (the
    # experiment's Estonian locale), sudo (user_group, domain_host),
    # diffoscope-minimal: what reprotest recommends, named, and without
    # Recommends: the whole diffoscope that reprotest recommends brings a
    # Java runtime, whose set-up as root leaves /tmp/hsperfdata_root.
    install_missing --no-install-recommends reprotest disorderfs faketime locales-all sudo diffoscope-minimal
    if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
        echo "run_reprotest: needs root, or sudo without a password" >&2
        return 2
    fi

    rm -rf "$work"
    mkdir -p "$work/bin"
    work=$(cd "$work" && pwd)
    local path=$PATH
    # reprotest before 0.7.30 (Debian 12's 0.7.23) runs "sudo -h localhost
    # COMMAND", which Debian 12's sudo refuses ("a remote host may only be
    # specified when listing privileges", Debian bug #1108550): a sudo ahead
    # of the real one on the PATH drops the "-h localhost".
    if grep -qF "'-h', 'localhost'" "$(dpkg -L reprotest | grep '/reprotest/build\.py$')"; then
        cat >"$work/bin/sudo" <<'EOF'
#!/bin/sh
if [ "$1" = -h ] && [ "$2" = localhost ]; then
    shift 2
fi
exec /usr/bin/sudo "$@"
EOF
        chmod +x "$work/bin/sudo"
        path=$work/bin:$PATH
    fi
    # diffoscope as reprotest runs it, for a log: its whole report goes to
    # WORK/diffoscope.txt, and the log gets every line that names what
    # differs (files, members, diffoscope's remarks, the hunks' ranges) with
    # at most 40 lines of each difference, 1500 lines in all (diffoscope's
    # own limits do not cut the hex dump of a binary file, which runs to
    # hundreds of thousands of lines). Its status is diffoscope's.
    cat >"$work/bin/diffoscope-for-log" <<'EOF'
#!/bin/sh
report=$(cd "$(dirname "$0")/.." && pwd)/diffoscope.txt
diffoscope "$@" >"$report" 2>&1
status=$?
awk -v block=40 -v total=1500 '
    function skipped_lines() {
        if (skipped > 0)
            print "[... " skipped " lines]"
        skipped = 0
    }
    {
        rest = $0
        sub(/^(│ )+/, "", rest)
        if (rest ~ /^(├── |└── |│┄| *--- |\+\+\+ |@@ )/) {
            skipped_lines()
            print
            shown = 0
            printed++
        } else if (shown < block) {
            print
            shown++
            printed++
        } else {
            skipped++
        }
        if (printed >= total) {
            skipped = 0
            print "[... the report goes on]"
            exit
        }
    }
    END { skipped_lines() }
' "$report"
[ $status -eq 0 ] || echo "-- diffoscope's whole report: $report ($(wc -l <"$report") lines)"
exit $status
EOF
    chmod +x "$work/bin/diffoscope-for-log"

    # The project without its build folders (reprotest copies what its
    # patterns name).
    local entry entries=()
    for entry in .[!.]* *; do
        case $entry in build*) continue ;; esac
        if [ -e "$entry" ]; then entries+=("$entry"); fi
    done
    # The control build runs on all processors but one, the experiment on
    # all: their numbers differ (num_cpus), and neither build is slow.
    local cpus
    cpus=$(nproc)
    local variations
    variations=$(IFS=,; echo "${reprotest_variations[*]}${*:+,$*}")
    echo "== reprotest: $command, twice; variations $variations"
    PATH=$path reprotest --verbosity=1 --min-cpus=$((cpus > 1 ? cpus - 1 : 1)) \
        --store-dir="$work/store" --source-pattern="${entries[*]}" --variations="$variations" \
        --diffoscope="$work/bin/diffoscope-for-log" --diffoscope-arg=--text=- \
        -s . "$command" "$artifacts" -- null
}

# After run_reprotest: puts the control build's artifacts in build/package,
# where the build scripts put them, prints the sha256 of both builds'
# artifacts, and says what reprotest's status means; returns it.
# Usage: reprotest_outcome WORK STATUS WHAT PATTERN...
#   WHAT     what was built twice, for "== WHAT are the same byte for byte"
#   PATTERN  an artifact, a shell pattern relative to the copy's top
reprotest_outcome() {
    local work=$1 status=$2 what=$3
    shift 3
    local control=$work/store/control/source-root experiment=$work/store/experiment-1/source-root
    local pattern first second kept=() sums=() differing=()
    for pattern in "$@"; do
        first=$(compgen -G "$control/$pattern" || true)
        second=$(compgen -G "$experiment/$pattern" || true)
        [ -n "$first" ] || continue
        # shellcheck disable=SC2086 # the pattern, expanded in the project
        rm -f $pattern
        mkdir -p build/package
        cp "$first" build/package/
        kept+=("build/package/$(basename "$first")")
        sums+=("$first")
        if [ -n "$second" ]; then
            sums+=("$second")
            cmp -s "$first" "$second" || differing+=("$(basename "$first")")
        fi
    done
    [ ${#kept[@]} -eq 0 ] || echo "== the first build's: ${kept[*]}"
    [ ${#sums[@]} -eq 0 ] || sha256sum "${sums[@]}"
    case $status in
    0)
        echo "== $what are the same byte for byte"
        rm -rf "$work"
        ;;
    1)
        echo "== they differ: ${differing[*]:-the builds}; $work/store holds both builds', $work/diffoscope.txt how" >&2
        ;;
    *)
        echo "== reprotest failed (status $status): a build failed, or reprotest itself" >&2
        ;;
    esac
    return "$status"
}

# Prints the given text as a regular expression that matches just it: the
# values that reprotest's environment variation sets are patterns (it makes
# up a string that matches each).
regex_literal() {
    # shellcheck disable=SC2001 # each of a set of characters, kept
    sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$1"
}
