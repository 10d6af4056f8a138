#!/bin/sh
# Runs a command on the caller's X display under a window manager, as a
# desktop has one: openbox starts the command once it manages the screen
# and quits when the command ends. The command's exit code is this one's.
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cmd=""
for a in "$@"; do
    cmd="$cmd '$(printf '%s' "$a" | sed "s/'/'\\\\''/g")'"
done
here=$(printf '%s' "$PWD" | sed "s/'/'\\\\''/g")
cat >"$dir/run" <<END
#!/bin/sh
cd '$here' || exit 1
$cmd
echo \$? >"$dir/rc"
openbox --exit
END
chmod +x "$dir/run"
openbox --sm-disable --startup "$dir/run" 2>"$dir/log" || true
if [ ! -s "$dir/rc" ]; then
    echo "with-window-manager: the command did not run under openbox:" >&2
    cat "$dir/log" >&2
    exit 1
fi
exit "$(cat "$dir/rc")"
