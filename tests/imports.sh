#!/bin/sh
# The programs that ship start on Windows XP SP3: none of them imports a function that Windows
# XP lacks (tests/after-windows-xp.txt), neither at load nor on a first call (the delay-loaded
# functions of cmake/delay-load). The packing tool is checked with them: its code is what the
# program carries to pack and unpack a download.
# Usage: imports.sh BIN_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
list=$(mktemp)
trap 'rm -f "$list"' EXIT
sed 's/#.*//' "$root/tests/after-windows-xp.txt" | tr -s ' \t' '\n\n' | grep -v '^$' | sort -u >"$list"
[ "$(wc -l <"$list")" -gt 100 ] || { echo "FAIL: the list of later functions is not read"; exit 1; }

failed=0
for program in Setup.exe SetupClassic.exe tvl.dll cxRemove.exe pack_tool.exe; do
  file "$bin/$program" | grep -q 'PE32 executable' && ! file "$bin/$program" | grep -q 'PE32+' ||
    { echo "FAIL: $program is not a 32-bit program: $(file -b "$bin/$program")"; failed=1; }
  # "DLL Name: X" opens the functions of X, listed as "<address> <hint> <name>".
  imports=$("$objdump" -p "$bin/$program" |
    awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+$/ && dll != "" { print dll ":" $3 }')
  # A program that imports nothing from KERNEL32 was not read: the check itself failed.
  echo "$imports" | grep -qi '^kernel32.dll:' || { echo "FAIL: no imports read from $program"; failed=1; }
  for import in $imports; do
    if grep -qx "${import#*:}" "$list"; then
      echo "FAIL: $program imports ${import%%:*} ${import#*:}, which Windows XP lacks"
      failed=1
    fi
  done
  echo "$program: $(echo "$imports" | wc -l) imports checked"
done
for def in "$root"/cmake/delay-load/*.def; do
  for name in $(sed -n '/^EXPORTS/,$p' "$def" | sed '1d; s/;.*//; s/@.*//'); do
    if grep -qx "$name" "$list"; then
      echo "FAIL: $(basename "$def") delay-loads $name, which Windows XP lacks"
      failed=1
    fi
  done
done
[ "$failed" -eq 0 ] && echo "imports: nothing that Windows XP lacks"
exit "$failed"
