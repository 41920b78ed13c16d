#!/usr/bin/env bash
# Installs what building and testing need, where it is missing: a C++20
# compiler, CMake, Ninja and GoogleTest from Debian's packages. With --media
# also ffmpeg, whose ffprobe the tests use to decode the outputs made from
# the sample disc, vcdimager, whose Nero and TOC images of the sample's
# streams the tests read, and cdrdao, whose reading of TOC files the tests
# compare with Sorvela's.
set -euo pipefail

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ "${1:-}" = "--media" ]; then
  command -v ffprobe >/dev/null || need+=(ffmpeg)
  command -v vcdxbuild >/dev/null || need+=(vcdimager)
  command -v cdrdao >/dev/null || need+=(cdrdao)
fi

if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
