#!/usr/bin/env bash
# What a distribution gets: `make install` into a scratch DESTDIR (only our files, each valid),
# `make uninstall` taking them away again, and the Debian package (lintian-clean, its program
# running from an unpacked root). Usage: scripts/test-package.sh (after `make build`).
set -euo pipefail
cd "$(dirname "$0")/.."
APP_ID=io.github.quex.viewer
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "test-package: FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "test-package: ok: $*"; }
version=$(sed -n 's/^project(quex VERSION \([0-9.]*\).*/\1/p' native/CMakeLists.txt)

check_tree() {
  local root=$1 share=$1/usr/share
  for cache in mime/mime.cache mime/globs2 mime/text applications/mimeinfo.cache icons/hicolor/icon-theme.cache; do
    [ ! -e "$share/$cache" ] || fail "$cache is installed: the desktop's caches are not ours to ship"
  done
  for size in 16 24 32 48 64 128 256 512; do
    local png=$share/icons/hicolor/${size}x${size}/apps/$APP_ID.png
    file "$png" 2>/dev/null | grep -q "PNG image data, $size x $size" || fail "no ${size}px PNG icon"
  done
  [ -s "$share/icons/hicolor/scalable/apps/$APP_ID.svg" ] || fail "no scalable icon"
  [ -s "$share/icons/hicolor/symbolic/apps/$APP_ID-symbolic.svg" ] || fail "no symbolic icon"
  desktop-file-validate "$share/applications/$APP_ID.desktop" || fail "desktop entry does not validate"
  grep -q '^Exec=quex %F$' "$share/applications/$APP_ID.desktop" || fail "desktop entry does not pass every file"
  appstreamcli validate --no-net "$share/metainfo/$APP_ID.metainfo.xml" >/dev/null || fail "metainfo does not validate"
  local page
  page=$(man -l "$(ls "$share"/man/man1/quex.1*)" 2>&1) || fail "man page does not format"
  for part in SYNOPSIS OPTIONS 'EXIT STATUS' FILES FOLDER --output; do
    grep -q -- "$part" <<<"$page" || fail "man page lacks $part"
  done
  ! grep -q '<comment' "$share/mime/packages/$APP_ID.xml" || fail "the MIME file declares text/markdown again"
  zgrep -q 'KaTeX fonts' "$share"/doc/quex/notices.txt* 2>/dev/null || fail "no third-party notices"
  file "$root/usr/bin/quex" | grep -q ', stripped' || fail "the program is not stripped"
}

# make install / uninstall
dest=$scratch/dest
make --no-print-directory install DESTDIR="$dest" PREFIX=/usr >/dev/null
check_tree "$dest"
make --no-print-directory uninstall DESTDIR="$dest" PREFIX=/usr >/dev/null
left=$(find "$dest" -type f)
[ -z "$left" ] || fail "make uninstall left: $left"
pass "make install into DESTDIR and make uninstall"

# Installed as to the live system (no DESTDIR), into a scratch prefix: the caches are brought up
# to date there, and our glob is in them.
live=$scratch/live
make --no-print-directory install PREFIX="$live" >/dev/null
grep -q '^50:text/markdown:\*\.mdown$' "$live/share/mime/globs2" 2>/dev/null || fail "the live install did not update the MIME cache"
grep -q "$APP_ID.desktop" "$live/share/applications/mimeinfo.cache" 2>/dev/null || fail "the live install did not update the desktop cache"
make --no-print-directory uninstall PREFIX="$live" >/dev/null
[ ! -e "$live/bin/quex" ] && [ ! -e "$live/share/applications/$APP_ID.desktop" ] || fail "make uninstall left the program"
pass "make install and uninstall on the live system (scratch prefix)"

# make deb
make --no-print-directory deb >/dev/null
deb=$(ls build/deb/quex_*.deb)
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "the package's version is not the project's ($version)"
lintian --fail-on error "$deb" || fail "lintian reports errors"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
check_tree "$root"
[ "$("$root/usr/bin/quex" --version)" = "QUEX $version" ] || fail "the installed program's version is not $version"
printf '# Packaged\n\nA formula $x^2$ and `code`.\n' >"$scratch/doc.md"
# No display: the installed program draws the export on a private Xvfb of its own.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" \
      XDG_DATA_HOME="$scratch/home/data" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
      "$root/usr/bin/quex" --export html "$scratch/doc.md") || fail "the installed program's export failed"
[ "$out" = "$scratch/doc.html" ] || fail "the export printed '$out'"
grep -q 'Packaged' "$scratch/doc.html" 2>/dev/null || fail "the exported HTML lacks the document"
pass "make deb: $(basename "$deb")"

[ "$failures" -eq 0 ] || { echo "test-package: $failures failure(s)" >&2; exit 1; }
