#!/usr/bin/env bash
# The web zip: one top folder holding the site, the README and the licences;
# the site, unpacked and served, converts the sample disc and its CHD in
# headless chromium byte for byte as the build tree's program does.
# Arguments: the source folder, dist/, the scratch folder;
# SORVELA_REFERENCE_BINARY names the build tree's program.
source=$1 dist=$2 scratch=$3
source "$(dirname "$0")/release_checks.sh"
zipfile=$dist/sorvela-${version}-web.zip
top=sorvela-${version}-web
rm -rf "$scratch" && mkdir -p "$scratch"

same_lines "the entries of $zipfile" "$(unzip -Z1 "$zipfile")" "$(cat <<LIST
$top/LICENSE
$top/README.md
$top/THIRD-PARTY-LICENSES
$top/convert_worker.js
$top/index.html
$top/input_reader.js
$top/output_store.js
$top/page.css
$top/page.js
$top/service_worker.js
$top/sorvela.js
$top/sorvela_engine.mjs
$top/sorvela_engine.wasm
$top/sorvela_engine.worker.js
LIST
)"
extras=$(zipinfo -v "$zipfile" | grep 'length of extra field:' | grep -v ' 0 bytes' || true)
[ -z "$extras" ] || fail "entries of the zip carry extra fields (owner, Unix times): $extras"
unzip -q "$zipfile" -d "$scratch"
# The authored disc's case needs the tests' own tool, which a release build
# has not: the sample's cases tell whether the packed site works.
status=0
python3 "$source/tests/web/convert_test.py" "$SORVELA_REFERENCE_BINARY" "$scratch/$top" none "$scratch/runs" \
  cue2mpg cue2dat chd_cue2mpg refused_sheet || status=$?
case $status in
  0) ;;
  77) fail "chromium is not installed: run tools/bootstrap.sh --web" ;;
  *) fail "the unpacked site does not convert as the program does" ;;
esac
finish
