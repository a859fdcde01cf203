#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine, and nothing when it
# is all there already. Usage: scripts/ensure-deps.sh build|test|bench
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-build}

build_pkgs=(build-essential cmake pkg-config libicu-dev nlohmann-json3-dev
            libgtest-dev libgmock-dev libqpdf-dev libpoppler-cpp-dev libharfbuzz-dev
            libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev-bin
            librsvg2-bin)
# xmllint (libxml2-utils) reads the Word export's parts as a strict XML parser would; cmark-gfm
# (GitHub's own Markdown engine) gives the page's tests their expected HTML, and the opening
# benchmark a C parser's HTML of the same document.
test_pkgs=(chromium xvfb xauth webkit2gtk-driver xdotool poppler-utils unzip qpdf libxml2-utils fonts-noto-cjk fonts-noto-color-emoji
           cmark-gfm
           dbus desktop-file-utils appstream man-db lintian debhelper fakeroot dpkg-dev)
# rsvg-convert (librsvg2-bin) draws the PNG icons from the SVG at build time. The packaging
# tests validate the installed tree (desktop-file-validate, appstreamcli, man) and build the
# Debian package (debhelper) to check it with lintian; dbus-run-session gives the real-window
# tests a session bus of their own.
# LibreOffice (without its desktop parts) shows the Word export's equations as a reader would see them.
test_pkgs+=(libreoffice-writer-nogui libreoffice-math-nogui)
# make lint (CI runs it first): the host's formatter and static checks.
test_pkgs+=(clang-format clang-tidy)
# The core's benchmarks.
bench_pkgs=(libbenchmark-dev)

pkgs=("${build_pkgs[@]}")
[ "$what" = test ] || [ "$what" = bench ] && pkgs+=("${test_pkgs[@]}")
[ "$what" = bench ] && pkgs+=("${bench_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "ensure-deps: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The page's build tools (Vite) need Node.js 20.19 or newer; Debian 12's own nodejs is 18.
NODE_MIN=20.19.0
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "ensure-deps: Node.js >= $NODE_MIN with npm is needed to build the page; neither node nor npm is on PATH" >&2
  exit 1
fi
node_version=$(node -p 'process.versions.node')
if [ "$(printf '%s\n%s\n' "$NODE_MIN" "$node_version" | sort -V | head -n1)" != "$NODE_MIN" ]; then
  echo "ensure-deps: Node.js >= $NODE_MIN is needed to build the page; $(command -v node) is $node_version" >&2
  echo "ensure-deps: install Node.js $NODE_MIN or newer (the Node.js project publishes builds for Debian) and put it first on PATH" >&2
  exit 1
fi

# npm ci only when the installed tree is missing or older than the lockfile.
npm_ci() {
  local dir=$1
  [ -f "$dir/package-lock.json" ] || return 0
  local stamp="$dir/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$dir/package-lock.json" -nt "$stamp" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund)
  fi
}
npm_ci "$here/ui"
[ "$what" = build ] || npm_ci "$here/e2e"
exit 0
