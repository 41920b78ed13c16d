# bash completion for sorvela                              -*- shell-script -*-
#
# One conversion, the switches and two names: the input, then the output.
# The conversion and the switches may stand anywhere before the output name
# and are offered until one of each is on the line; the input is offered by
# the extensions of what the conversion reads, the output as any name, and
# folders always. After the output name the program reads nothing more.

# The extensions of what a conversion reads, as one alternation.
_sorvela_input_extensions() {
  case "$1" in
    -cue2*) echo 'cue|nrg|ccd|mds|cdi|toc|chd' ;;
    -raw2*) echo 'raw|bin' ;;
    -dat2mpg) echo 'dat' ;;
    -cif2mpg) echo 'cif' ;;
    -mpg2*) echo 'mpg|mpeg' ;;
    *) echo 'cue|nrg|ccd|mds|cdi|toc|chd|raw|bin|dat|cif|mpg|mpeg' ;;
  esac
}

# Names beginning with $1: folders, and files whose extension (in any case)
# is one of the alternation $2 (all files when it is empty).
_sorvela_names() {
  local name
  while IFS= read -r name; do
    if [[ -d $name || -z $2 || ${name,,} =~ \.($2)$ ]]; then
      COMPREPLY+=("$name")
    fi
  done < <(compgen -f -- "$1")
  compopt -o filenames 2>/dev/null
}

_sorvela() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local conversion="" names=0 word i
  local -A given=()
  # As the program reads its arguments: a conversion, a switch (-track, -r
  # and -w carry their number), or else a name.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i],,}
    case "$word" in
      -cue2raw | -cue2mpg | -cue2dat | -raw2mpg | -raw2dat | -dat2mpg | -cif2mpg | -mpg2mpg | -mpg2dat)
        conversion=$word ;;
      -track*) given[-track]=1 ;;
      -fix | -items | -nobumper) given[$word]=1 ;;
      -r*) given[-r]=1 ;;
      -w*) given[-w]=1 ;;
      *) names=$((names + 1)) ;;
    esac
  done
  COMPREPLY=()
  ((names < 2)) || return 0

  if [[ $current == -* ]]; then
    local -a offered=()
    [[ -n $conversion ]] ||
      offered+=(-cue2raw -cue2mpg -cue2dat -raw2mpg -raw2dat -dat2mpg -cif2mpg -mpg2mpg -mpg2dat)
    for word in -fix -nobumper -items -track -r -w; do
      [[ -n ${given[$word]:-} ]] || offered+=("$word")
    done
    COMPREPLY=($(compgen -W "${offered[*]}" -- "$current"))
    # The number follows -track, -r and -w without a blank.
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} =~ ^-(track|r|w)$ ]]; then
      compopt -o nospace 2>/dev/null
    fi
  elif ((names == 0)); then
    _sorvela_names "$current" "$(_sorvela_input_extensions "$conversion")"
  else
    _sorvela_names "$current" ""
  fi
  return 0
}

complete -F _sorvela sorvela
