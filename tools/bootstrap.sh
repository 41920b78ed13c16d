#!/usr/bin/env bash
# Installs what building and testing need, where it is missing: a C++20
# compiler, CMake, Ninja, GoogleTest and the codec libraries (zlib, liblzma,
# libFLAC, libzstd) from Debian's packages. With --media
# also ffmpeg, whose ffprobe the tests use to decode the outputs made from
# the sample disc and which makes the clips of the Video CDs the tests
# author, vcdimager, whose Nero and TOC images of the sample's streams the
# tests read and which authors those Video CDs and rips them for comparison,
# cdrdao, whose reading of TOC files the tests compare with Sorvela's, and
# chdman (mame-tools), which makes the CHD images the tests read.
# With --windows also the MinGW-w64 cross compiler, GoogleTest's sources
# (which the cross build compiles), wine, which runs the Windows build's
# tests, Debian's MinGW zlib, and the Debian source packages of liblzma,
# libFLAC and libzstd named in cmake/codec_sources.txt, which the windows
# preset compiles: apt-get source fetches them into build/third_party/src.
# With --release also what the release packages are made and tested with:
# dpkg-dev, groff, zip and unzip, lintian, file, zsh and fish.
# With --web also emscripten, which compiles the program and the same codec
# sources (zlib's too) to WebAssembly for the web preset, and chromium,
# whose headless runs test the page.
set -euo pipefail

media=false
windows=false
release=false
web=false
for option in "$@"; do
  case "$option" in
    --media) media=true ;;
    --windows) windows=true ;;
    --release) release=true ;;
    --web) web=true ;;
    *) echo "unknown option: $option" >&2; exit 2 ;;
  esac
done

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)
# The codecs of compressed disc images.
[ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
[ -f /usr/include/lzma.h ] || need+=(liblzma-dev)
[ -f /usr/include/FLAC/stream_decoder.h ] || need+=(libflac-dev)
[ -f /usr/include/zstd.h ] || need+=(libzstd-dev)
if $media; then
  command -v ffprobe >/dev/null || need+=(ffmpeg)
  command -v vcdxbuild >/dev/null || need+=(vcdimager)
  command -v cdrdao >/dev/null || need+=(cdrdao)
  command -v chdman >/dev/null || need+=(mame-tools)
fi
if $windows; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
  [ -f /usr/src/googletest/googletest/CMakeLists.txt ] || need+=(googletest)
  command -v wine >/dev/null && command -v wineboot >/dev/null || need+=(wine wine64)
  command -v flock >/dev/null || need+=(util-linux)
  [ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || need+=(libz-mingw-w64-dev)
  command -v dpkg-source >/dev/null || need+=(dpkg-dev)
fi

if $release; then
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
  command -v groff >/dev/null || need+=(groff-base)
  command -v zip >/dev/null || need+=(zip)
  command -v unzip >/dev/null || need+=(unzip)
  command -v lintian >/dev/null || need+=(lintian)
  command -v file >/dev/null || need+=(file)
  command -v zsh >/dev/null || need+=(zsh)
  command -v fish >/dev/null || need+=(fish)
fi

if $web; then
  command -v emcc >/dev/null || need+=(emscripten)
  command -v chromium >/dev/null || need+=(chromium)
  command -v dpkg-source >/dev/null || need+=(dpkg-dev)
  command -v zip >/dev/null || need+=(zip)
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

$windows || $web || exit 0

# The codec sources of the Windows and web builds. apt-get source needs a source
# entry for the suite this machine runs: when a pinned version is not
# listed, one is added in a file of its own (if it is not there yet) and the
# lists are read again.
cd "$(dirname "$0")/.."
sources=build/third_party/src
source_entry=/etc/apt/sources.list.d/sorvela-deb-src.sources

listed() {
  apt-cache showsrc "$1" 2>/dev/null | grep -xF "Version: $2" >/dev/null
}

# The upstream release of a Debian version: no epoch, no Debian revision.
upstream() {
  local version=${1#*:}
  echo "${version%-*}"
}

# The newest version of PACKAGE that the archive serves of the upstream
# release of VERSION: the archive keeps only the latest upload of a suite, so
# a pinned revision that was replaced (a security update) gives way to its
# successor of the same release, never to another release.
served_revision() {
  local package=$1 release best=""
  release=$(upstream "$2")
  for candidate in $(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p'); do
    [ "$(upstream "$candidate")" = "$release" ] || continue
    if [ -z "$best" ] || dpkg --compare-versions "$candidate" gt "$best"; then best=$candidate; fi
  done
  echo "$best"
}

add_source_entry() {
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "adding deb-src entries for $suite: $source_entry"
  $sudo tee "$source_entry" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}

# Unpacks PACKAGE at VERSION, Debian's patches applied, into
# build/third_party/src/PACKAGE and notes the version beside it.
fetch_source() {
  local package=$1 version=$2 scratch="$sources/.fetch-$1"
  if ! listed "$package" "$version"; then
    [ -f "$source_entry" ] || add_source_entry
    $sudo apt-get update -qq
  fi
  if ! listed "$package" "$version"; then
    local served
    served=$(served_revision "$package" "$version")
    [ -n "$served" ] || {
      echo "$package $(upstream "$version") is not in the archive: pin the source version of the Linux package in cmake/codec_sources.txt" >&2
      exit 1
    }
    echo "$package $version is no longer served: taking $served, of the same release" >&2
    version=$served
  fi
  echo "fetching the source of $package $version"
  rm -rf "$scratch" "${sources:?}/$package"
  mkdir -p "$scratch"
  if ! (cd "$scratch" && apt-get source -qq --only-source "$package=$version" >fetch.log 2>&1); then
    cat "$scratch/fetch.log" >&2
    echo "apt-get source $package=$version failed" >&2
    exit 1
  fi
  mv "$scratch/$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -printf '%f')" "$sources/$package"
  echo "$version" > "$sources/$package/.debian-version"
  rm -rf "$scratch"
}

while read -r package version; do
  fetched=$(cat "$sources/$package/.debian-version" 2>/dev/null || true)
  [ -n "$fetched" ] && [ "$(upstream "$fetched")" = "$(upstream "$version")" ] || fetch_source "$package" "$version"
done < <(sed -e '/^#/d' -e '/^$/d' cmake/codec_sources.txt)
