#!/bin/sh
# "Install" while the IDE runs (a window titled "Delphi 7"): the warning answered Yes goes on
# with the installation. A silent removal then stops with exit code 5 and changes nothing,
# unless /IgnoreRunningIde. (The warning answered No, the later IDE found by its window's class
# and the IDE never started are shown in process by the setup tests.)
# Usage: running-ide.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin running-ide
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
title=$(page_title "$medium")
ide='Software\Borland\Delphi\7.0'

winrun_background "$out/run.log" "$bin/RunningIde.exe" "Delphi 7"
ide_window=$!
drive wait "Delphi 7" 30000 >/dev/null || fail "the IDE's window did not open"
start_program "$medium" Setup.exe
answer_licence "I Agree" start

say "-- the warning answered Yes"
ANSWER_NOTE=Yes
ANSWER_ADDON=No
: >"$out/dialogs.txt"
drive click "$title" Install >>"$out/run.log" || fail "no Install button"
expect_eq "the run ends on" "$(work_dialogs "$title" yes)" finish
expect_contains "$out/dialogs.txt" "Note|Setup probably won't be able to remove/install all files while Delphi 7 is running.  Continue anyway?|Yes"
drive finish "$title" | tr -d '\r' >"$out/finish.txt"
expect_contains "$out/finish.txt" 'All files copied successfully' "finish page"
expect_file "$drive_c/Program Files/Borland/Delphi7/Projects/Bpl/dclPelmoraD7.bpl"
drive click "$title" Close >>"$out/run.log"
wait_program

say "-- a silent removal while the IDE runs"
silent_remove() { # NAME ARGS...
  name=$1
  shift
  (cd "$medium" && exec wine Setup.exe /Remove /Silent "$@" >"$out/$name.out" 2>>"$out/run.log" </dev/null)
  code=$?
}
reg_dump HKCU "$ide" >"$out/ide.installed"
files_of 'C:\Program Files\Borland' >"$out/files.installed"
silent_remove silent-stop
expect_eq "the silent removal's exit code" "$code" 5
expect_contains "$out/silent-stop.out" 'Delphi 7 is running' "the silent removal's log"
reg_dump HKCU "$ide" >"$out/ide.silent-stop"
files_of 'C:\Program Files\Borland' >"$out/files.silent-stop"
expect_same "the IDE's keys after the stop" "$out/ide.installed" "$out/ide.silent-stop"
expect_same "the files after the stop" "$out/files.installed" "$out/files.silent-stop"
silent_remove silent-ignore /IgnoreRunningIde
expect_eq "the exit code with /IgnoreRunningIde" "$code" 0
expect_no_file "$drive_c/Program Files/Borland/Delphi7/Projects/Bpl/dclPelmoraD7.bpl"
kill "$ide_window" 2>/dev/null
wait "$ide_window" 2>/dev/null

e2e_end
