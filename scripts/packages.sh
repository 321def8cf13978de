# Debian packages the program needs, sourced by run.sh and test.sh.

# To build and open the program (xvfb for machines without a display).
RUN_PACKAGES=(
    build-essential cmake ninja-build git pkg-config
    qt6-base-dev libqt6svg6 libcups2-dev fonts-dejavu-core xvfb xauth
)

# To run every test as well: sanitizers and fuzzers, a display server with an
# accessibility bus, a private print spooler, PDF tools and desktop validators.
TEST_PACKAGES=(
    "${RUN_PACKAGES[@]}"
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-dev locales
    dbus dbus-x11 at-spi2-core python3 python3-pyatspi xdotool x11-apps imagemagick
    cups cups-client cups-filters printer-driver-cups-pdf poppler-utils
    desktop-file-utils appstream
    # Colour schemes for the readability test: qt6ct's schemes and Qt's GTK 3
    # theme (GTK 3 itself carries Adwaita's dark variant).
    qt6ct qt6-gtk-platformtheme
    # The end-to-end test on Wayland: Qt's Wayland plugin and the compositors
    # that nest in Xvfb (GNOME's mutter, weston, KDE's KWin). A mutter without a
    # nested mode (Debian testing's) runs headless, and its screen cast
    # reaches the colour-scheme test through PipeWire and GStreamer.
    qt6-wayland mutter weston
    pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base
    # With KWin, what a Plasma session gives Qt programs: KDE's platform
    # theme and the Breeze style (for Qt 6 from Debian 13 on).
    kwin-wayland plasma-integration breeze
    # With mutter, what a GNOME login gives them: the desktop portal (GTK's
    # backend where GNOME's does not start; GNOME's is below), whose settings
    # come from dconf, set with gsettings.
    xdg-desktop-portal xdg-desktop-portal-gtk dconf-gsettings-backend libglib2.0-bin
)
# Installed without their Recommends: GNOME's portal backend recommends
# GNOME Shell and its display manager (216 packages on Debian 12), and the
# test session needs only its settings, which it serves without the shell.
TEST_PACKAGES_WITHOUT_RECOMMENDS=(xdg-desktop-portal-gnome)

# To write the Debian package and check it (scripts/package.sh):
# dpkg-buildpackage, git for the commit's time, lintian. The build
# dependencies are debian/control's, which package.sh installs with
# install_build_depends.
PACKAGE_PACKAGES=(dpkg-dev git lintian)

# To cross-build for Windows and run the Windows build's tests under Wine
# (tools/windows/build-qt.sh, tools/windows/test.sh): mingw-w64, the Qt host
# tools whose version the Windows Qt is built from, dpkg-dev to fetch that
# Qt's source, googletest's sources, and PDF tools for the print tests,
# whose PDFs a Linux build of the program's print tests reads (so what the
# Linux build and its tests need as well: GoogleTest built, python3).
WINDOWS_PACKAGES=(
    "${RUN_PACKAGES[@]}"
    libgtest-dev python3
    dpkg-dev xz-utils
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    qt6-base-dev qt6-base-dev-tools
    wine wine64 googletest poppler-utils fonts-dejavu-core
)

# To write the Windows release (scripts/package-windows.sh) on top of the
# cross-build: python3 writes the zip, nsis the installer; the installer
# check runs it under Wine on a virtual display and looks for its window.
WINDOWS_RELEASE_PACKAGES=(
    "${WINDOWS_PACKAGES[@]}"
    python3 nsis xvfb xauth x11-utils
)

# To cross-build for another architecture (scripts/package.sh --arch arm64,
# tools/arm64/round.sh) in a root of our own, with the test and package
# tools: those of the test and package lists that the program or its tests
# link against or load come in the target's architecture (NAME:ARCH), the
# Qt platform plugins as well for the tests under the emulator; the rest
# in the build machine's. The colour-scheme plugins (qt6ct, Qt's GTK 3
# theme) are loaded by the program, so they come in the target's too. The
# sanitizer, fuzzer and benchmark builds are not cross-built, so their
# packages are left out.
CROSS_TARGET_PACKAGES=(
    qt6-base-dev qt6-qpa-plugins libqt6svg6 libcups2-dev qt6-wayland libgtest-dev libgmock-dev
    qt6ct qt6-gtk-platformtheme
)
CROSS_UNUSED_PACKAGES=(clang libclang-rt-dev libbenchmark-dev googletest
    # KDE's desktop is large; mutter and weston run the emulated program.
    kwin-wayland plasma-integration breeze)
# On the build machine's side: the cross compiler (crossbuild-essential-ARCH),
# Qt's own build tools (moc, rcc, uic), the user-mode emulator that runs
# the target's programs (tests, gtest discovery) here, and debhelper, with
# which dpkg-buildpackage builds the package (the cross root is made with
# every package it needs; debian/control's other build dependencies are
# among the test packages).
CROSS_HOST_PACKAGES=(qt6-base-dev-tools qemu-user-static debhelper)

# The packages of a cross root for the named architecture, one a line.
cross_packages() {
    local arch=$1 package
    {
        for package in "${TEST_PACKAGES[@]}" "${TEST_PACKAGES_WITHOUT_RECOMMENDS[@]}" \
            "${PACKAGE_PACKAGES[@]}" "${CROSS_TARGET_PACKAGES[@]}"; do
            if printf '%s\n' "${CROSS_UNUSED_PACKAGES[@]}" | grep -qxF "$package"; then
                continue
            elif printf '%s\n' "${CROSS_TARGET_PACKAGES[@]}" | grep -qxF "$package"; then
                echo "$package:$arch"
            else
                echo "$package"
            fi
        done
        echo "crossbuild-essential-$arch"
        printf '%s\n' "${CROSS_HOST_PACKAGES[@]}"
    } | LC_ALL=C sort -u
}

# Installs whatever of the named packages is missing, as root or through
# sudo; with --no-install-recommends first, without their Recommends.
install_missing() {
    local missing=() package options=()
    if [ "${1:-}" = --no-install-recommends ]; then
        options=(--no-install-recommends)
        shift
    fi
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    apt_get_after_update install -y "${options[@]}" "${missing[@]}"
}

# Installs the build dependencies that the source package in the named
# folder lacks here (its debian/control's Build-Depends, build-essential
# too), as root or through sudo; dpkg-checkbuilddeps (dpkg-dev) tells.
install_build_depends() {
    local folder
    folder=$(realpath "$1")
    dpkg-checkbuilddeps "$folder/debian/control" 2>/dev/null && return 0
    echo "Installing the build dependencies of $folder/debian/control"
    apt_get_after_update build-dep -y "$folder"
}

# Runs apt-get update, then apt-get with the given arguments, as root or
# through sudo.
apt_get_after_update() {
    local as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    # Others may be installing at the same time (CI's rounds start together
    # on a fresh machine): apt-get waits for dpkg's lock but not for the
    # package lists' lock, and a second update fails at once; so our own
    # installs take turns, and wait for anyone else's dpkg. The turns are
    # taken on the lists' folder itself, which every user can open and
    # nobody has to remove afterwards (a lock file would be left in /tmp).
    flock -w 1800 /var/lib/apt/lists "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        sh -c 'apt-get -o DPkg::Lock::Timeout=900 update && \
               apt-get -o DPkg::Lock::Timeout=900 "$@"' apt "$@"
}
