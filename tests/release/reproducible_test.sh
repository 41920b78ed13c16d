#!/usr/bin/env bash
# The same sources give the same packages: the tree's files are copied into
# a folder of another name and length and built again later, with another
# umask, time zone and locale; every file of dist/ must be byte for byte the
# same. Arguments: the source folder, dist/, the scratch folder.
source=$1 dist=$2 scratch=$3
source "$(dirname "$0")/release_checks.sh"
rm -rf "$scratch" && mkdir -p "$scratch"
epoch=$(git -C "$source" log -1 --format=%ct)
built=$(TZ=UTC tar -tvzf "$dist/sorvela-${version}-x86_64-linux.tar.gz" --full-time | awk 'NR == 1 {print $4, $5}')
if [ "$(date -u -d "$built" +%s)" != "$epoch" ]; then
  fail "dist/ was built at another commit (its files carry $built UTC): run cmake --workflow --preset release"
  finish
fi
copy=$scratch/another/folder/for/the/second/build
mkdir -p "$copy"
(cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp -a --parents -t "$copy")
# The sources the bootstrap fetches into build/ for the Windows codecs, if any.
if [ -d "$source/build/third_party/src" ]; then
  mkdir -p "$copy/build/third_party"
  cp -a "$source/build/third_party/src" "$copy/build/third_party/"
fi

# The copy is a commit of its own with the time of the source's, which the
# build takes as the first one does: nothing else tells it the time, so that
# a build time that reaches a file shows as a difference.
git -C "$copy" init -q
git -C "$copy" add -A
GIT_COMMITTER_DATE="@$epoch" git -C "$copy" -c user.name=Sorvela -c user.email=test@sorvela.invalid \
  commit -q -m "the second build" --date="@$epoch"
(cd "$copy" && umask 077 && env -u SOURCE_DATE_EPOCH TZ=Pacific/Kiritimati LC_ALL=C \
  timeout 800 cmake --workflow --preset release >"$scratch/build.log" 2>&1) ||
  { tail -30 "$scratch/build.log" >&2; fail "the second build failed"; finish; }

same_lines "the files of dist/" "$(cd "$copy/dist" && ls)" "$(cd "$dist" && ls)"
for file in $(cd "$dist" && ls); do
  if cmp -s "$dist/$file" "$copy/dist/$file"; then
    echo "same: $file"
  else
    fail "$file differs: $(cmp "$dist/$file" "$copy/dist/$file" 2>&1 | sed -n 1p)"
  fi
done
finish
