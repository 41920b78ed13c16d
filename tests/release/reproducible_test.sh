#!/usr/bin/env bash
# The same sources give the same packages: the tree's files are copied into
# a folder of another name and length and built again later, with another
# umask, time zone and locale; every file of dist/ must be byte for byte the
# same. Arguments: the source folder, dist/, the scratch folder.
source=$1 dist=$2 scratch=$3
source "$(dirname "$0")/release_checks.sh"
rm -rf "$scratch" && mkdir -p "$scratch"
copy=$scratch/another/folder/for/the/second/build
mkdir -p "$copy"
(cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp -a --parents -t "$copy")
# The sources the bootstrap fetches into build/ for the Windows codecs, if any.
if [ -d "$source/build/third_party/src" ]; then
  mkdir -p "$copy/build/third_party"
  cp -a "$source/build/third_party/src" "$copy/build/third_party/"
fi
epoch=$(git -C "$source" log -1 --format=%ct)
(cd "$copy" && umask 077 && SOURCE_DATE_EPOCH=$epoch TZ=Pacific/Kiritimati LC_ALL=C \
  timeout 800 cmake --workflow --preset release >"$scratch/build.log" 2>&1) ||
  { tail -30 "$scratch/build.log" >&2; fail "the second build failed"; finish; }

same_lines "the files of dist/" "$(cd "$copy/dist" && ls)" "$(cd "$dist" && ls)"
for file in $(cd "$dist" && ls); do
  if cmp -s "$dist/$file" "$copy/dist/$file"; then
    echo "same: $file"
  else
    fail "$file differs: $(cmp "$dist/$file" "$copy/dist/$file" 2>&1 | head -1)"
  fi
done
finish
