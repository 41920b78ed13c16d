#!/usr/bin/env bash
# sorvela.exe must run as one file: the DLLs it imports are Windows' own.
# Arguments: the objdump of the cross toolchain, the program.
set -euo pipefail
objdump=$1
program=$2
imports=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
echo "$program imports:" $imports
for dll in $imports; do
  case "$dll" in
    kernel32.dll | msvcrt.dll | shell32.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
    *) echo "$dll is no system DLL: it would have to lie beside the program" >&2; exit 1 ;;
  esac
done
