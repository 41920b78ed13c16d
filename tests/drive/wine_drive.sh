#!/usr/bin/env bash
# Makes PREFIX a wine prefix in which D: is the simulated drive at DRIVE:
# the registry and the program files of TEMPLATE (a prefix made before),
# dosdevices/d:: linked to the drive (wine carries SCSI pass-through on
# \\.\D: to that device with SG_IO), d: to FOLDER, and D: of type cdrom in
# the registry (without it the drive is "fixed" and pass-through fails with
# error 50). A prefix of its own per test, so that tests running side by
# side each have their own D:; its wine server is started by the first run.
#   wine_drive.sh TEMPLATE PREFIX DRIVE FOLDER
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 TEMPLATE PREFIX DRIVE FOLDER" >&2; exit 2; }
template=$(realpath "$1") prefix=$2 drive=$(realpath "$3") folder=$(realpath "$4")
[ -f "$template/.ready" ] || { echo "$template is not a ready wine prefix" >&2; exit 1; }
mkdir -p "$prefix/dosdevices"
cp "$template"/system.reg "$template"/user.reg "$template"/userdef.reg "$template"/.update-timestamp "$prefix"/
ln -sfn "$template/drive_c" "$prefix/drive_c"
ln -sfn ../drive_c "$prefix/dosdevices/c:"
ln -sfn / "$prefix/dosdevices/z:"
ln -sfn "$folder" "$prefix/dosdevices/d:"
ln -sfn "$drive" "$prefix/dosdevices/d::"
section='[Software\\Wine\\Drives]'
if grep -qF "$section" "$prefix/system.reg"; then
  sed -i "/^\[Software\\\\\\\\Wine\\\\\\\\Drives\]/a \"d:\"=\"cdrom\"" "$prefix/system.reg"
else
  printf '\n%s\n"d:"="cdrom"\n' "$section" >>"$prefix/system.reg"
fi
touch "$prefix/.ready"
