# Sourced by the tests of the packages in dist/: the version, the failure
# report and the check that a packaged program converts the sample disc as
# the build tree's program does. The test sets source, dist and scratch.
set -euo pipefail
version=$(sed -n 's/^project(sorvela VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
failures=0

# Reports a fault and goes on, so that one run shows all of them.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# Fails unless the lines of $2 (a command's output) are those of $3.
same_lines() {
  if [ "$2" != "$3" ]; then
    fail "$1 differ:"
    diff <(printf '%s\n' "$3") <(printf '%s\n' "$2") | sed 's/^/    /' >&2 || true
  fi
}

# Runs the sample disc's conversions with the build tree's program and with
# the command given ($1 names it), each in a folder of its own, and fails
# where the standard output, the exit status or an output file differs.
converts_like_reference() {
  local name=$1
  shift
  local reference=${SORVELA_REFERENCE_BINARY:-}
  if [ ! -x "$reference" ]; then
    fail "SORVELA_REFERENCE_BINARY ('$reference') is no program: build the default preset first"
    return
  fi
  local conversion who folder file
  for conversion in -cue2mpg -cue2dat "-cue2raw -track2"; do
    for who in reference "$name"; do
      folder="$scratch/$who${conversion// /}"
      rm -rf "$folder"
      mkdir -p "$folder"
      cp "$source/examples/vcd/sample.cue" "$source/examples/vcd/sample.bin" "$folder/"
      if [ "$who" = reference ]; then
        (cd "$folder" && timeout 120 "$reference" $conversion sample.cue out >stdout && echo $? >status || echo $? >status)
      else
        (cd "$folder" && timeout 120 "$@" $conversion sample.cue out >stdout && echo $? >status || echo $? >status)
      fi
    done
    local expected="$scratch/reference${conversion// /}" got="$scratch/$name${conversion// /}"
    [ "$(cat "$expected/status")" = 0 ] || fail "the build tree's sorvela $conversion exited with $(cat "$expected/status")"
    same_lines "$name $conversion: the files written" "$(cd "$got" && ls)" "$(cd "$expected" && ls)"
    for file in $(cd "$expected" && ls); do
      [ -f "$got/$file" ] || continue
      cmp "$expected/$file" "$got/$file" >/dev/null ||
        fail "$name $conversion: $file differs from the build tree's: $(cmp "$expected/$file" "$got/$file" 2>&1 | sed -n 1p)"
    done
  done
}
