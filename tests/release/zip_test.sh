#!/usr/bin/env bash
# The Windows zip: one top folder holding sorvela.exe, which under wine
# converts the sample disc byte for byte as the build tree's Linux program
# does, the texts with CRLF line ends and the manual as plain text.
# Arguments: the source folder, dist/, the scratch folder; WINEPREFIX names
# the prefix (and its running server) of the Windows build.
source=$1 dist=$2 scratch=$3
source "$(dirname "$0")/release_checks.sh"
zipfile=$dist/sorvela-${version}-x86_64-windows.zip
top=sorvela-${version}-x86_64-windows
rm -rf "$scratch" && mkdir -p "$scratch"

same_lines "the entries of $zipfile" "$(unzip -Z1 "$zipfile")" "$(cat <<LIST
$top/LICENSE.txt
$top/README.txt
$top/THIRD-PARTY-LICENSES.txt
$top/sorvela.exe
$top/sorvela.txt
LIST
)"
# No owner ids and no Unix times beside the DOS time: a build by another
# user would give other bytes.
extras=$(zipinfo -v "$zipfile" | grep 'length of extra field:' | grep -v ' 0 bytes' || true)
[ -z "$extras" ] || fail "entries of the zip carry extra fields (owner, Unix times): $extras"
unzip -q "$zipfile" -d "$scratch"
folder=$scratch/$top
for text in README.md:README.txt LICENSE:LICENSE.txt THIRD-PARTY-LICENSES:THIRD-PARTY-LICENSES.txt; do
  cmp -s <(sed 's/$/\r/' "$source/${text%%:*}") "$folder/${text#*:}" || fail "${text#*:} is not ${text%%:*} with CRLF"
done
manual=$folder/sorvela.txt
grep -q '^SYNOPSIS' "$manual" || fail "sorvela.txt holds no SYNOPSIS"
grep -q $'[^\r]$\|^$' "$manual" && fail "sorvela.txt has a line that does not end in CRLF"
grep -q $'[\b\e]' "$manual" && fail "sorvela.txt holds backspaces or escapes"

converts_like_reference zip bash "$source/tools/wine_run.sh" "$folder/sorvela.exe"
finish
