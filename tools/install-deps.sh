#!/bin/sh
# Installs the Debian packages the build needs. "app" (the default): what
# the window and the command line need. "all": also what the tests, the
# benchmarks and the fuzzers need, and the German locale the locale tests
# run under. As root it installs what is missing; otherwise it names what
# is missing and stops.
set -e
APP_PKGS="g++ cmake ninja-build make qt6-base-dev libgl-dev nlohmann-json3-dev libpng-dev lib3mf-dev libcairo2-dev pkgconf fonts-dejavu-core \
fonts-liberation"
TEST_PKGS="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri xfonts-base locales clang libclang-rt-14-dev \
python3-ezdxf python3-pil admesh imagemagick poppler-utils librsvg2-bin help2man desktop-file-utils shared-mime-info man-db lintian dpkg-dev"
# Without what they recommend: the G-code interpreter of the tests (its
# recommended real-time kernel is not wanted), and the Windows cross-build
# with Wine to run it (Wine's recommended fonts and sound are not), and the
# window manager of the window tests (not its settings programs).
LEAN_PKGS="linuxcnc-uspace g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 curl zip openbox"
case "${1:-app}" in
app) PKGS="$APP_PKGS"; LEAN_PKGS="" ;;
all) PKGS="$APP_PKGS $TEST_PKGS" ;;
*) echo "usage: $0 [app|all]" >&2; exit 2 ;;
esac

# Installs those of the packages ($1) that are missing, with the further
# apt-get options ($2), or names them and stops when not root.
install_missing() {
    missing=""
    for p in $1; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    [ -n "$missing" ] || return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing:$missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq $2 $missing >/dev/null
    else
        echo "Missing Debian packages:$missing" >&2
        echo "Install them with: sudo apt-get install -y ${2:+$2 }$missing" | tr -s ' ' >&2
        exit 1
    fi
}

install_missing "$PKGS" ""
install_missing "$LEAN_PKGS" --no-install-recommends

[ "${1:-app}" = all ] || exit 0
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if [ "$(id -u)" -eq 0 ]; then
        sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
        grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
        locale-gen >/dev/null
    else
        echo "Note: locale de_DE.UTF-8 is missing; the comma-separator tests will be skipped." >&2
    fi
fi
