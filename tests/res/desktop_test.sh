#!/usr/bin/env bash
# The installed program as a desktop meets it: installs the build into a temporary prefix and
# checks the desktop entry, the AppStream entry, the file type, the icons and the manual page
# with the desktop's own validators.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
entry=$share/applications/org.quorvel.Quorvel.desktop

desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
appstreamcli validate --no-net "$share/metainfo/org.quorvel.Quorvel.metainfo.xml" ||
  fail "appstreamcli validate"
grep -qx 'Exec=quorvel %f' "$entry" || fail "the entry does not hand its file to quorvel"
mimes=$(sed -n 's/^MimeType=//p' "$entry")
for m in audio/x-wav application/x-quorvel-path; do
  [[ ";$mimes" == *";$m;"* ]] || fail "MimeType lacks $m"
done

# The file type, by name and by content, with only our package in a private data folder.
export XDG_DATA_HOME=$prefix/data XDG_DATA_DIRS=$prefix/none XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$XDG_DATA_HOME/mime/packages"
cp "$share/mime/packages/quorvel.xml" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime"
printf '[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\n' >"$prefix/walk.a3d"
cp "$prefix/walk.a3d" "$prefix/walk-without-extension"
for f in walk.a3d walk-without-extension; do
  type=$(xdg-mime query filetype "$prefix/$f")
  [ "$type" = application/x-quorvel-path ] || fail "xdg-mime says $f is '$type'"
done

for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/quorvel.png
  [ -f "$png" ] || fail "no $size pixel icon"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not $size x $size"
done
svg=$share/icons/hicolor/scalable/apps/quorvel.svg
python3 -c "import sys, xml.dom.minidom as m; assert m.parse(sys.argv[1]).documentElement.tagName == 'svg'" "$svg" || fail "no scalable icon"

man=$share/man/man1/quorvel.1
[ -f "$man" ] || fail "no manual page"
for word in FILE a3dsave.tmp recovered registry.ini; do
  grep -q "$word" "$man" || fail "the manual page does not mention $word"
done

# The installed program finds its libraries and answers without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quorvel" --version | grep -q '^quorvel ' ||
  fail "the installed quorvel does not run"
echo "desktop files: ok"
