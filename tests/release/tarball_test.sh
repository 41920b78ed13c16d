#!/usr/bin/env bash
# The Linux tarball: one top folder, owned by root, holding a statically
# linked sorvela that needs no loader and no environment and converts the
# sample disc as the build tree's program does, with its documents and the
# completions. Arguments: the source folder, dist/, the scratch folder.
source=$1 dist=$2 scratch=$3
source "$(dirname "$0")/release_checks.sh"
tarball=$dist/sorvela-${version}-x86_64-linux.tar.gz
top=sorvela-${version}-x86_64-linux
rm -rf "$scratch" && mkdir -p "$scratch"

same_lines "the entries of $tarball" "$(tar -tvzf "$tarball" --numeric-owner | awk '{print $1, $2, $NF}')" "$(cat <<LIST
drwxr-xr-x 0/0 $top/
-rw-r--r-- 0/0 $top/LICENSE
-rw-r--r-- 0/0 $top/README.md
-rw-r--r-- 0/0 $top/THIRD-PARTY-LICENSES
drwxr-xr-x 0/0 $top/completions/
-rw-r--r-- 0/0 $top/completions/_sorvela
-rw-r--r-- 0/0 $top/completions/sorvela.bash
-rw-r--r-- 0/0 $top/completions/sorvela.fish
-rwxr-xr-x 0/0 $top/sorvela
-rw-r--r-- 0/0 $top/sorvela.1
LIST
)"
tar -xzf "$tarball" -C "$scratch"
program=$scratch/$top/sorvela
for file in LICENSE README.md THIRD-PARTY-LICENSES sorvela.1 completions/_sorvela completions/sorvela.bash \
  completions/sorvela.fish; do
  cmp -s "$scratch/$top/$file" "$source/$file" || fail "$file differs from the tree's"
done

kind=$(file -b "$program")
echo "file: $kind"
[[ $kind == *"statically linked"* ]] || fail "sorvela is not statically linked: $kind"
loader=$(ldd "$program" 2>&1 || true)
[[ $loader == *"not a dynamic executable"* ]] || fail "ldd finds a dynamic executable: $loader"

converts_like_reference tarball env -i "$program"
finish
