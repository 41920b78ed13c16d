#!/usr/bin/env bash
# The Debian package: its files at Debian's paths, a Depends that names the
# package of every library the program needs, lintian without errors and
# warnings, and, unpacked, a program that converts the sample disc as the
# build tree's does. Arguments: the source folder, dist/, the scratch folder.
source=$1 dist=$2 scratch=$3
source "$(dirname "$0")/release_checks.sh"
deb=$dist/sorvela_${version}-1_amd64.deb
rm -rf "$scratch" && mkdir -p "$scratch"

same_lines "the files of $deb" "$(dpkg-deb -c "$deb" | awk '{print $2, $NF}')" "$(cat <<LIST
root/root ./
root/root ./usr/
root/root ./usr/bin/
root/root ./usr/bin/sorvela
root/root ./usr/share/
root/root ./usr/share/bash-completion/
root/root ./usr/share/bash-completion/completions/
root/root ./usr/share/bash-completion/completions/sorvela
root/root ./usr/share/doc/
root/root ./usr/share/doc/sorvela/
root/root ./usr/share/doc/sorvela/changelog.Debian.gz
root/root ./usr/share/doc/sorvela/copyright
root/root ./usr/share/fish/
root/root ./usr/share/fish/vendor_completions.d/
root/root ./usr/share/fish/vendor_completions.d/sorvela.fish
root/root ./usr/share/lintian/
root/root ./usr/share/lintian/overrides/
root/root ./usr/share/lintian/overrides/sorvela
root/root ./usr/share/man/
root/root ./usr/share/man/man1/
root/root ./usr/share/man/man1/sorvela.1.gz
root/root ./usr/share/zsh/
root/root ./usr/share/zsh/vendor-completions/
root/root ./usr/share/zsh/vendor-completions/_sorvela
LIST
)"
same_lines "Package and Version" "$(dpkg-deb -f "$deb" Package Version Architecture)" \
  "$(printf 'Package: sorvela\nVersion: %s-1\nArchitecture: amd64' "$version")"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/sorvela
cmp -s <(zcat "$root/usr/share/man/man1/sorvela.1.gz") "$source/sorvela.1" || fail "the man page is not sorvela.1"
cmp -s "$root/usr/share/doc/sorvela/copyright" "$source/packaging/debian/copyright" || fail "copyright differs"
cmp -s <(zcat "$root/usr/share/doc/sorvela/changelog.Debian.gz") "$source/packaging/debian/changelog" ||
  fail "changelog.Debian.gz is not packaging/debian/changelog"
for completion in bash-completion/completions/sorvela:sorvela.bash zsh/vendor-completions/_sorvela:_sorvela \
  fish/vendor_completions.d/sorvela.fish:sorvela.fish; do
  cmp -s "$root/usr/share/${completion%%:*}" "$source/completions/${completion#*:}" || fail "${completion%%:*} differs"
done

# Each library the program names (its NEEDED entries) belongs to a package
# that Depends names; the libraries those load in turn (libFLAC's libogg)
# are their packages' own dependencies.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[ -n "$depends" ] || fail "the package has no Depends"
needed=$(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
[ -n "$needed" ] || fail "the program names no library"
for name in $needed; do
  library=$(ldd "$program" | awk -v name="$name" '$1 == name && $3 ~ /^\// {print $3}')
  [ -n "$library" ] || fail "$name is not found by ldd"
  package=$(dpkg -S "$(realpath "$library")" 2>/dev/null | sed -n 1p | cut -d: -f1) ||
    package=$(dpkg -S "$library" | sed -n 1p | cut -d: -f1)
  sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | grep -qxF "$package" ||
    fail "$library ($package) is not in Depends: $depends"
done

lintian_output=$(timeout 240 lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian failed"
lintian_output=$(grep -v 'running with root privileges' <<<"$lintian_output" || true)
echo "lintian: ${lintian_output:-nothing to say}"
grep -q '^[EW]: ' <<<"$lintian_output" && fail "lintian reports errors or warnings"

converts_like_reference deb "$program"
finish
