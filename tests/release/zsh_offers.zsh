#!/usr/bin/env zsh
# Prints the words zsh's completion offers for a command line, the cursor at
# its end, one a line: an interactive zsh in a pseudo-terminal, with the
# completions of COMPLETIONS and compinit, is sent the line and a key bound
# to completion; a wrapper of compadd writes down what each call offers.
# Arguments: COMPLETIONS STATE LINE; STATE is a folder of its own for the
# files it writes. It runs in the folder whose names are completed.
emulate -L zsh
zmodload zsh/zpty zsh/zselect
completions=$1 state=$2 line=$3
mkdir -p $state
rm -f $state/{offers,ready,done}
cat >$state/rc.zsh <<RC
PS1= RPS1=
fpath=(${(q)completions} \$fpath)
autoload -Uz compinit && compinit -u -D
unsetopt auto_list auto_menu list_beep
compadd() {
  # A call that only tests words adds none.
  if (( \${@[(I)-[OAD]*]} )); then builtin compadd "\$@"; return; fi
  local -a found
  local prefix= i
  builtin compadd -O found "\$@"
  # The folder part of a path is given with -p.
  for (( i = 1; i < \$#; i++ )); do [[ \${@[i]} == -p ]] && prefix=\${@[i+1]}; done
  (( \$#found )) && print -rl -- \${prefix}\${^found} >>${(q)state}/offers
  builtin compadd "\$@"
}
offer-words() { : >>${(q)state}/offers; zle complete-word; BUFFER=; print >${(q)state}/done }
zle -N offer-words
bindkey '^T' offer-words
print >${(q)state}/ready
RC

# Waits at most ten seconds for the file \$1, reading what the shell prints.
await() {
  local -i tries
  for (( tries = 0; tries < 200; tries++ )); do
    [[ -f $1 ]] && return 0
    while zpty -rt shell chunk 2>/dev/null; do :; done
    zselect -t 5
  done
  print -u2 "zsh_offers: no ${1:t} after ten seconds for: $line"
  return 1
}

zpty shell zsh -f -i
zpty -w shell "source ${(q)state}/rc.zsh"
await $state/ready || { zpty -d shell; exit 1 }
zpty -w -n shell "$line"$'\C-t'
await $state/done || { zpty -d shell; exit 1 }
zpty -d shell
cat $state/offers
