#!/usr/bin/env bash
# The completions of one shell offer the words of each line of
# completion_cases.txt. Arguments: SHELL (bash, zsh or fish), the folder of
# the completions, the scratch folder of this test.
set -euo pipefail
shell=$1 completions=$(realpath "$2") scratch=$3
here=$(dirname "$(realpath "$0")")
rm -rf "$scratch"
mkdir -p "$scratch/names/sub/deeper"
cd "$scratch/names"
touch disc.cue Menu.CUE image.nrg clone.ccd alcohol.mds juggler.cdi cdrdao.toc disc.chd \
  track.raw track.bin avseq01.dat image.cif movie.mpg clip.MPEG notes.txt sub/inner.cue sub/readme.txt

# Prints the words SHELL offers for the line $1, one a line.
offers() {
  case "$shell" in
    bash)
      timeout 10 bash --norc --noprofile -c '
        source "$1/sorvela.bash"
        read -ra COMP_WORDS <<<"$2"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$2 COMP_POINT=${#2}
        _sorvela
        printf "%s\n" "${COMPREPLY[@]}"' bash "$completions" "$1" ;;
    zsh) timeout 30 zsh -f "$here/zsh_offers.zsh" "$completions" "$scratch/zsh" "$1" ;;
    fish)
      timeout 10 fish --no-config -c 'source $argv[1]/sorvela.fish; complete -C $argv[2]' \
        "$completions" "$1" | cut -f1 ;;
  esac
}

# The words of $1 sorted, folders without their slash, on one line.
normal() {
  tr ' ' '\n' <<<"$1" | sed 's:/$::' | sed '/^$/d' | sort -u | tr '\n' ' '
}

passed=0 failed=0
while IFS='|' read -r line expected; do
  [[ $line == \#* ]] && continue
  if ! got=$(offers "$line"); then
    echo "$shell: '$line': the shell failed or timed out" >&2
    failed=$((failed + 1))
    continue
  fi
  got=$(normal "$(tr '\n' ' ' <<<"$got")")
  want=$(normal "$expected")
  if [[ $got == "$want" ]]; then
    passed=$((passed + 1))
  else
    printf "%s: '%s'\n  offered:  %s\n  expected: %s\n" "$shell" "$line" "$got" "$want" >&2
    failed=$((failed + 1))
  fi
done <"$here/completion_cases.txt"
echo "$shell completions: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
