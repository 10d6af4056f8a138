#!/bin/sh
# Checks a Debian package of the programs: lintian finds no errors, and the
# programs unpacked into a throwaway root run (the libraries they need are
# the machine's, as the package's dependencies would bring them).
set -eu
deb="$1"
[ -f "$deb" ] || { echo "no package: $deb" >&2; exit 1; }
echo "Checking $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
# Errors fail the check; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for f in usr/bin/grovanta usr/bin/grovanta-cli usr/share/applications/grovanta.desktop \
         usr/share/icons/hicolor/scalable/apps/grovanta.svg usr/share/mime/packages/grovanta.xml \
         usr/share/man/man1/grovanta.1.gz \
         usr/share/man/man1/grovanta-cli.1.gz usr/share/doc/grovanta/copyright; do
    [ -e "$root/$f" ] || { echo "missing from the package: /$f" >&2; exit 1; }
done
"$root/usr/bin/grovanta" --version
"$root/usr/bin/grovanta-cli" --version
# A small design, every format: the unpacked program writes the set.
(cd "$root" && ./usr/bin/grovanta-cli --groove-sets 3 --formats eps,bmp,svg,dxf,gcode,relief --basename P >/dev/null)
[ -s "$root/P_L1.nc" ] && [ -s "$root/P.txt" ] || { echo "the unpacked program wrote no files" >&2; exit 1; }
echo "The package installs and runs."
