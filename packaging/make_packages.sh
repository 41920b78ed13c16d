#!/usr/bin/env bash
# Writes the release packages into DIST: the Debian package, the tarball of
# the statically linked Linux program, the zip of the Windows program, the
# zip of the web page and SHA256SUMS of the four. Run from the source folder
# by the release build:
#   make_packages.sh VERSION BINARY STATIC_BINARY WINDOWS_BINARY WORK DIST SITE
# The same sources give the same bytes: every file has the commit's time
# (SOURCE_DATE_EPOCH, taken from git when it is not set), owner root and a
# fixed mode, and the archives list their entries sorted by name.
set -euo pipefail

version=$1 binary=$2 static_binary=$3 windows_binary=$4
work=$(realpath -m "$5") dist=$(realpath -m "$6") site=$(realpath -m "$7")
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "make_packages.sh: no git commit here to date the files by: set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022

revision=1
deb=sorvela_${version}-${revision}_amd64.deb
tarball=sorvela-${version}-x86_64-linux.tar.gz
zipfile=sorvela-${version}-x86_64-windows.zip
webzip=sorvela-${version}-web.zip

changelog_version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
if [ "$changelog_version" != "${version}-${revision}" ]; then
  echo "make_packages.sh: packaging/debian/changelog is at $changelog_version, the project at $version:" \
    "add an entry for ${version}-${revision}" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work" "$dist"
rm -f "$dist/$deb" "$dist/$tarball" "$dist/$zipfile" "$dist/$webzip" "$dist/SHA256SUMS"

# Gives every file and folder under $1 the commit's time.
set_commit_time() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Copies text with CRLF line ends, as Windows' editors show it.
with_crlf() {
  sed 's/\r$//; s/$/\r/' "$1" >"$2"
}

build_deb() {
  # Laid out as a Debian source tree would be: debian/ with the package's
  # folder in it, where dpkg-shlibdeps expects the program.
  local meta=$work/deb
  local root=$meta/debian/sorvela
  install -D -m 0755 "$binary" "$root/usr/bin/sorvela"
  mkdir -p "$root/usr/share/man/man1" "$root/usr/share/doc/sorvela"
  gzip -9n <sorvela.1 >"$root/usr/share/man/man1/sorvela.1.gz"
  gzip -9n <packaging/debian/changelog >"$root/usr/share/doc/sorvela/changelog.Debian.gz"
  install -m 0644 packaging/debian/copyright "$root/usr/share/doc/sorvela/copyright"
  install -D -m 0644 completions/sorvela.bash "$root/usr/share/bash-completion/completions/sorvela"
  install -D -m 0644 completions/_sorvela "$root/usr/share/zsh/vendor-completions/_sorvela"
  install -D -m 0644 completions/sorvela.fish "$root/usr/share/fish/vendor_completions.d/sorvela.fish"
  install -D -m 0644 packaging/debian/lintian-overrides "$root/usr/share/lintian/overrides/sorvela"

  # Depends comes from the libraries the program needs, as dpkg-shlibdeps
  # finds them; dpkg-gencontrol adds it, the version and Installed-Size.
  mkdir -p "$root/DEBIAN"
  cp packaging/debian/control packaging/debian/changelog "$meta/debian/"
  (cd "$meta" && dpkg-shlibdeps -Tdebian/substvars -edebian/sorvela/usr/bin/sorvela &&
    dpkg-gencontrol -psorvela -P"$root" -Tdebian/substvars -fdebian/files)
  (cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  set_commit_time "$root"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$dist/$deb" >/dev/null
}

# The completions as the README's Install section names them.
copy_completions() {
  install -D -m 0644 -t "$1/completions" completions/sorvela.bash completions/_sorvela completions/sorvela.fish
}

build_tarball() {
  local top=sorvela-${version}-x86_64-linux
  local folder=$work/tar/$top
  install -D -m 0755 "$static_binary" "$folder/sorvela"
  install -m 0644 sorvela.1 README.md LICENSE THIRD-PARTY-LICENSES "$folder/"
  copy_completions "$folder"
  set_commit_time "$work/tar"
  tar -C "$work/tar" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$top" | gzip -9n >"$dist/$tarball"
}

build_zip() {
  local top=sorvela-${version}-x86_64-windows
  local folder=$work/zip/$top
  install -D -m 0755 "$windows_binary" "$folder/sorvela.exe"
  with_crlf README.md "$folder/README.txt"
  with_crlf LICENSE "$folder/LICENSE.txt"
  with_crlf THIRD-PARTY-LICENSES "$folder/THIRD-PARTY-LICENSES.txt"
  groff -man -Tascii -P-cbou sorvela.1 >"$work/sorvela.txt"
  with_crlf "$work/sorvela.txt" "$folder/sorvela.txt"
  chmod 0644 "$folder"/*.txt
  set_commit_time "$work/zip"
  # -X: no owner and no Unix times beside the DOS time, which TZ=UTC fixes.
  (cd "$work/zip" && find "$top" -type f | sort | zip -X -D -9 -q "$dist/$zipfile" -@)
}

# The site as the web build left it, to be served as it is; with the README
# and the licences.
build_web_zip() {
  local top=sorvela-${version}-web
  local folder=$work/web/$top
  mkdir -p "$folder"
  install -m 0644 "$site"/* README.md LICENSE THIRD-PARTY-LICENSES "$folder/"
  set_commit_time "$work/web"
  (cd "$work/web" && find "$top" -type f | sort | zip -X -D -9 -q "$dist/$webzip" -@)
}

build_deb
build_tarball
build_zip
build_web_zip
(cd "$dist" && sha256sum "$deb" "$tarball" "$zipfile" "$webzip" >SHA256SUMS)
echo "dist: $(cd "$dist" && echo "$deb" "$tarball" "$zipfile" "$webzip" SHA256SUMS)"
