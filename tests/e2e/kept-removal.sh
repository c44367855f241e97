#!/bin/sh
# A run started from a packed download keeps its removal program below the product's folder, and
# the Add/Remove Programs entry names that copy. When the removal runs, the download and the
# medium unpacked from it are gone, as a removal started months later finds them. The removal is
# run as a deployment tool runs the entry (with /Silent, waiting for its exit code): it takes the
# installation and reports success, and once it has ended its own copy goes, with its folder.
# The start from the packed file itself is the program's; here the medium is unpacked by
# pack_tool and installed by PackedInstall, which runs the program's own installation.
# Usage: kept-removal.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin kept-removal headless
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
ide='Software\Borland\Delphi\7.0'
delphi="$drive_c/Program Files/Borland/Delphi7"
temp="$drive_c/users/$(id -un)/Temp"
uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'
kept="$delphi/Norvik/Uninstall Delphi7"
kept_program='C:\Program Files\Borland\Delphi7\Norvik\Uninstall Delphi7\Setup.exe'

say "-- the download, unpacked, installed"
mkdir -p "$drive_c/Downloads"
winrun "$bin/pack_tool.exe" pack 'C:\Norvik 4.2\Setup.exe' 'C:\Norvik 4.2' 'C:\Downloads\Norvik Setup.exe' \
  >>"$out/run.log"
expect_eq "pack: exit code" "$?" 0
cp "$medium/Setup.exe" "$out/program.exe"
rm -rf "$medium"
winrun "$bin/pack_tool.exe" extract 'C:\Downloads\Norvik Setup.exe' 'C:\users\'"$(id -un)"'\Temp\Norvik unpacked' \
  >>"$out/run.log"
expect_eq "extract: exit code" "$?" 0
winrun "$bin/PackedInstall.exe" 'C:\users\'"$(id -un)"'\Temp\Norvik unpacked\Setup.exe' 'C:\Downloads\Norvik Setup.exe' \
  >"$out/install.out"
expect_eq "install: exit code" "$?" 0
expect_contains "$out/install.out" 'All files copied successfully' "install's finish page"
snapshot installed
expect_eq "the Add/Remove Programs entry" \
  "$(value_of "$out/installed.reg" "$uninstall\\Norvik for Delphi 7" UninstallString)" "\"$kept_program\" /Remove"
expect_file "$kept/Setup.ini"
# The program as it was packed: its own bytes, then at most the zeros that put the medium on a
# multiple of 8; none of the medium.
size=$(stat -c %s "$out/program.exe")
expect_eq "the kept program's size" "$(stat -c %s "$kept/Setup.exe")" "$(( (size + 7) / 8 * 8 ))"
cmp -s -n "$size" "$kept/Setup.exe" "$out/program.exe" || fail "the kept program is not the program"
expect_file "$delphi/Norvik/PelmoraGrid.pas"

say "-- the download and the unpacked medium deleted, the removal run from the entry"
rm -rf "$drive_c/Downloads" "$temp/Norvik unpacked"
(cd "$drive_c" && exec wine "$kept_program" /Remove /Silent >"$out/removal.out" 2>>"$out/run.log" </dev/null)
code=$?
expect_eq "removal: exit code" "$code" 0
expect_contains "$out/removal.out" 'Finish: Norvik is removed' "removal's log"
# The copy that deletes the kept program waits for the removal to end: a moment after it.
i=0
while [ -e "$kept" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
log "the kept folder went after $i tenths of a second"
expect_no_file "$kept"
expect_no_file "$delphi/Norvik"
snapshot removed
expect_lacks "$out/removed.reg" 'Norvik for Delphi 7' "the Add/Remove Programs list"
# The copy stays in a folder of its own in the temporary folder until the next restart.
handed=$(find "$temp" -maxdepth 2 -path '*/Setup removal */Setup.exe' | head -n1)
[ -n "$handed" ] && log "ok: the copy that deleted it: $handed" || fail "no copy of the removal program in $temp"
e2e_end
