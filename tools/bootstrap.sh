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
# (which the cross build compiles) and wine, which runs the Windows build's
# tests. With --release also what the release packages are made and tested
# with: dpkg-dev, groff, zip and unzip, lintian, file, zsh and fish.
set -euo pipefail

media=false
windows=false
release=false
for option in "$@"; do
  case "$option" in
    --media) media=true ;;
    --windows) windows=true ;;
    --release) release=true ;;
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

if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
