#!/bin/sh
# Another user of the machine plants a link in a folder that an installation made below C:\
# (those folders are writable by every user), pointing at a folder of someone else's: the
# reinstallation and the removal neither write nor delete through it, and say so. Then a log
# forged to name a file of the Windows folder: the removal leaves it and says so.
# Wine 8 cannot make junctions or Windows symbolic links, so the links are Unix ones made from the
# Linux side: one to a folder, which Wine shows as a reparse point, and one to a file, which it
# shows as a plain file but resolves where the file really is.
# Usage: links.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin links
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
title=$(page_title "$medium")
ide='Software\Borland\Delphi\7.0'
log_key='HKCU\Software\Calderix\Norvik\Install\Delphi7\Log'
units="$drive_c/Components/Norvik/Units"
outside="$drive_c/Outside"
ANSWER_ADDON=No

install_into_components() { # NAME
  : >"$out/dialogs.txt"
  start_program "$medium" Setup.exe
  answer_licence "I Agree" "$1"
  drive type "$title" "Unit & Libraries (dcu, obj, dfm)" 'C:\Components\Norvik\Units' >>"$out/run.log" ||
    fail "$1: typing the units folder"
  drive click "$title" Install >>"$out/run.log" || fail "$1: no Install button"
  expect_eq "$1 run ends on" "$(work_dialogs "$title" "$1")" finish
  drive finish "$title" | tr -d '\r' >"$out/$1-finish.txt"
  drive click "$title" Close >>"$out/run.log"
  wait_program
}

say "-- first installation"
install_into_components first
expect_file "$units/Win32/PelmoraGrid.dcu"

say "-- links planted in the installed units folder"
mkdir -p "$outside"
printf 'not ours\r\n' >"$outside/PelmoraGrid.dcu"
printf 'not ours either\r\n' >"$outside/Other.dcu"
rm -rf "$units/Win32"
ln -s "$outside" "$units/Win32"
rm -f "$units/PelmoraGrid.dcu"
ln -s "$outside/Other.dcu" "$units/PelmoraGrid.dcu"

say "-- reinstallation"
install_into_components second
expect_eq "the file behind the folder link after the reinstallation" "$(tr -d '\r' <"$outside/PelmoraGrid.dcu")" 'not ours'
expect_eq "the file behind the file link after the reinstallation" "$(tr -d '\r' <"$outside/Other.dcu")" 'not ours either'
expect_eq "the folder behind the link after the reinstallation" "$(ls "$outside" | tr '\n' ' ')" 'Other.dcu PelmoraGrid.dcu '
expect_contains "$out/second-finish.txt" \
  'Not removed (a junction or symbolic link on its path): C:\Components\Norvik\Units\Win32\PelmoraGrid.dcu' \
  "the reinstallation's finish page"
expect_contains "$out/second-finish.txt" \
  'Not copied (a junction or symbolic link is in the way): C:\Components\Norvik\Units\Win32' \
  "the reinstallation's finish page"
expect_contains "$out/second-finish.txt" \
  'Not removed (a junction or symbolic link on its path): C:\Components\Norvik\Units\PelmoraGrid.dcu' \
  "the reinstallation's finish page"
expect_contains "$out/second-finish.txt" \
  'Not copied (a junction or symbolic link is in the way): C:\Components\Norvik\Units\PelmoraGrid.dcu' \
  "the reinstallation's finish page"
expect_contains "$out/second-finish.txt" 'Not all files copied !!' "the reinstallation's finish page"
expect_file "$units/Win64/PelmoraGrid.dcu"

say "-- a log forged to name a file of the Windows folder"
cp "$drive_c/windows/win.ini" "$out/win.ini.before"
wine reg add "$log_key" /v Dir90 /d 'C:\windows' /f >>"$out/run.log" 2>&1 </dev/null
wine reg add "$log_key" /v File90 /d 'C:\windows\win.ini' /f >>"$out/run.log" 2>&1 </dev/null

say "-- removal"
ANSWER_NOTE=OK
remove_with_entry "Norvik for Delphi 7" removal
expect_eq "the file behind the folder link after the removal" "$(tr -d '\r' <"$outside/PelmoraGrid.dcu")" 'not ours'
expect_eq "the file behind the file link after the removal" "$(tr -d '\r' <"$outside/Other.dcu")" 'not ours either'
expect_same "win.ini after the removal" "$out/win.ini.before" "$drive_c/windows/win.ini"
expect_contains "$out/removal-dialogs.txt" 'Norvik was not removed completely:' "the removal's closing message"
expect_contains "$out/removal-dialogs.txt" \
  'Not removed (a junction or symbolic link on its path): C:\Components\Norvik\Units\Win32\PelmoraGrid.dcu' \
  "the removal's closing message"
expect_contains "$out/removal-dialogs.txt" \
  'Not removed (a junction or symbolic link on its path): C:\Components\Norvik\Units\PelmoraGrid.dcu' \
  "the removal's closing message"
expect_contains "$out/removal-dialogs.txt" 'Not removed (in a folder no removal may change): C:\windows\win.ini' \
  "the removal's closing message"
expect_no_file "$units/Win64/PelmoraGrid.dcu"
e2e_end
