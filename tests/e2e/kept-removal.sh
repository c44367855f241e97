#!/bin/sh
# A run started from a packed download keeps its removal program below the product's folder, and
# the Add/Remove Programs entry names that copy. When the removal runs, the download and the
# medium unpacked from it are gone, as a removal started months later finds them. The removal is
# run as a deployment tool runs the entry (with /Silent, waiting for its exit code): it takes the
# installation and reports success, and once it has ended its own copy goes, with its folder.
# Then once more, the removal started as Windows starts the entry, confirmed in its message box.
# Usage: kept-removal.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin kept-removal
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
ide='Software\Borland\Delphi\7.0'
delphi="$drive_c/Program Files/Borland/Delphi7"
temp="$drive_c/users/$(id -un)/Temp"
uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'
kept="$delphi/Norvik/Uninstall Delphi7"
kept_program='C:\Program Files\Borland\Delphi7\Norvik\Uninstall Delphi7\Setup.exe'

title=$(page_title "$medium")
(cd "$medium" && exec wine Setup.exe /Silent '/Pack=C:\Norvik Setup.exe' >"$out/pack.out" 2>>"$out/run.log" </dev/null)
expect_eq "pack: exit code" "$?" 0
cp "$drive_c/Norvik Setup.exe" "$out/download.exe"
rm -rf "$medium" "$drive_c/Norvik Setup.exe"

# The download, started from the customer's downloads folder without a window, installs; then
# the customer deletes it. Without a window it needs neither the display's driver nor the common
# controls (the libraries it loads in NAME.trace): loading them costs a quarter of its time. With
# nothing installed before, it has nothing to remove, and so no need of the shell's libraries,
# which only tell where the system's folders are.
install_from_download() { # NAME
  mkdir -p "$drive_c/Downloads"
  cp "$out/download.exe" "$drive_c/Downloads/Norvik Setup.exe"
  (cd "$drive_c/Downloads" && WINEDEBUG=+loaddll exec wine "Norvik Setup.exe" /Silent /AcceptLicense \
    >"$out/$1.out" 2>"$out/$1.trace" </dev/null)
  expect_eq "$1: exit code" "$?" 0
  expect_contains "$out/$1.out" 'Finish: All files copied successfully' "$1's log"
  expect_contains "$out/$1.trace" 'Loaded L"' "$1's loaded libraries"
  expect_lacks "$out/$1.trace" 'winex11.drv' "$1's loaded libraries"
  expect_lacks "$out/$1.trace" 'comctl32.dll' "$1's loaded libraries"
  expect_lacks "$out/$1.trace" 'shell32.dll' "$1's loaded libraries"
  rm -rf "$drive_c/Downloads"
}
# The kept folder goes a moment after the removal, once the copy it handed over to has seen the
# removal end.
expect_kept_folder_gone() { # NAME
  i=0
  while [ -e "$kept" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
  log "$1: the kept folder went after $i tenths of a second"
  expect_no_file "$kept"
  expect_no_file "$delphi/Norvik"
}

say "-- the download installed"
install_from_download install
snapshot installed
expect_eq "the Add/Remove Programs entry" \
  "$(value_of "$out/installed.reg" "$uninstall\\Norvik for Delphi 7" UninstallString)" "\"$kept_program\" /Remove"
expect_file "$kept/Setup.ini"
# The download's program without the medium: the download begins with it, and it is no download.
size=$(stat -c %s "$kept/Setup.exe")
[ "$size" -lt "$(stat -c %s "$out/download.exe")" ] || fail "the kept program is as large as the download"
cmp -s -n "$size" "$kept/Setup.exe" "$out/download.exe" || fail "the kept program is not the download's program"
expect_file "$delphi/Norvik/PelmoraGrid.pas"

say "-- the download deleted, the removal run from the entry as a deployment tool runs it"
(cd "$drive_c" && exec wine "$kept_program" /Remove /Silent >"$out/removal.out" 2>>"$out/run.log" </dev/null)
code=$?
expect_eq "removal: exit code" "$code" 0
expect_contains "$out/removal.out" 'Finish: Norvik is removed' "removal's log"
expect_kept_folder_gone removal
snapshot removed
expect_lacks "$out/removed.reg" 'Norvik for Delphi 7' "the Add/Remove Programs list"
# The copy stays in a folder of its own in the temporary folder until the next restart.
handed=$(find "$temp" -maxdepth 2 -path '*/Setup removal */Setup.exe' | head -n1)
[ -n "$handed" ] && log "ok: the copy that deleted it: $handed" || fail "no copy of the removal program in $temp"

say "-- again, the removal started as Windows starts the entry"
install_from_download reinstall
expect_file "$kept/Setup.exe"
remove_with_entry "Norvik for Delphi 7" removal-window
expect_eq "the command run" "$(tr -d '\r' <"$out/removal-window-command.txt")" "\"$kept_program\" /Remove"
printf '%s\n' 'Confirm|Remove all Delphi 7 Norvik components  and delete all files?|Yes' \
  'Info|Norvik is removed|OK' >"$out/removal-window-dialogs.expected"
expect_same "the removal's message boxes" "$out/removal-window-dialogs.expected" "$out/removal-window-dialogs.txt"
expect_kept_folder_gone removal-window
e2e_end
