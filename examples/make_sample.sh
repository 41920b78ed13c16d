#!/usr/bin/env bash
# Remakes the sample Video CD in examples/vcd: two short MPEG-1 streams made
# by ffmpeg from its test sources (a PAL and an NTSC Video CD stream, three
# seconds each), authored by vcdimager as a Video CD 2.0 BIN/CUE image.
# For reference only: the tests use the committed files and need neither tool.
set -euo pipefail
cd "$(dirname "$0")/vcd"

ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -t 3 -target pal-vcd pal.mpg
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i sine=frequency=660:sample_rate=44100 \
  -t 3 -target ntsc-vcd ntsc.mpg
vcdimager -t vcd2 -c sample.cue -b sample.bin pal.mpg ntsc.mpg
