#!/bin/sh
# Installs the build into a throwaway prefix and checks what a package
# needs: both programs, the desktop entry (as desktop-file-validate reads
# it), the icon, and man pages that show the options.
#   tools/check-install.sh BUILD_DIR
set -e
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/grovanta bin/grovanta-cli share/applications/grovanta.desktop \
         share/icons/hicolor/scalable/apps/grovanta.svg share/mime/packages/grovanta.xml \
         share/man/man1/grovanta.1.gz share/man/man1/grovanta-cli.1.gz; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/grovanta.desktop"
# The entry hands the file over and names the design files' type, which the
# MIME database of the prefix then knows by the name's end.
grep -q '^Exec=grovanta %f$' "$prefix/share/applications/grovanta.desktop" || { echo "the entry passes no file"; exit 1; }
grep -q '^MimeType=application/x-grovanta;$' "$prefix/share/applications/grovanta.desktop" ||
    { echo "the entry names no type"; exit 1; }
if command -v update-mime-database >/dev/null; then
    update-mime-database "$prefix/share/mime" >/dev/null 2>&1
    grep -q 'x-grovanta' "$prefix/share/mime/globs2" && grep -q '\*.grovanta' "$prefix/share/mime/globs2" ||
        { echo "the design files' type is not in the MIME database"; exit 1; }
fi
MANWIDTH=120 man -l "$prefix/share/man/man1/grovanta-cli.1.gz" 2>/dev/null | grep -q -- "--panel-width" ||
    { echo "grovanta-cli.1 does not show the options"; exit 1; }
MANWIDTH=120 man -l "$prefix/share/man/man1/grovanta.1.gz" 2>/dev/null | grep -q "mm=TRUE" ||
    { echo "grovanta.1 does not show the options"; exit 1; }
"$prefix/bin/grovanta-cli" --version | grep -q "grovanta-cli" || { echo "the installed program does not run"; exit 1; }
echo "install: ok"
