#!/bin/sh
# "Install" while the IDE runs (a window titled "Delphi 7"): No leaves everything as it was
# and the page waits; Yes goes on with the installation. A silent removal then stops with exit
# code 5 and changes nothing, unless /IgnoreRunningIde. A later IDE (Delphi 12) is also found
# by its main window's class when its caption is another; one never started by the user gets
# nothing installed.
# Usage: running-ide.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin running-ide
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
title=$(page_title "$medium")
ide='Software\Borland\Delphi\7.0'

# The warning that the IDE runs, answered No. NAME names the screenshot.
answer_warning_no() { # NAME LANGUAGE
  if what=$(drive next "$title" 30000) && [ "$(printf '%s\n' "$what" | sed -n 1p | tr -d '\r')" = dialog ]; then
    shot "$1-Note" "$(printf '%s\n' "$what" | sed -n 2p)"
    expect_eq "the warning for $2" "$(printf '%s\n' "$what" | sed -n '3,$p' | tr -d '\r' | tr '\n' ' ' | sed 's/ *$//')" \
      "Note Setup probably won't be able to remove/install all files while $2 is running.  Continue anyway?"
    drive answer Note No >>"$out/run.log" || fail "no No button"
    drive gone Note 5000 || fail "the warning stayed"
  else
    fail "no warning while $2 runs"
  fi
}

winrun_background "$out/run.log" "$bin/RunningIde.exe" "Delphi 7"
ide_window=$!
drive wait "Delphi 7" 30000 >/dev/null || fail "the IDE's window did not open"
start_program "$medium" Setup.exe
answer_licence "I Agree" start
reg_dump HKCU "$ide" >"$out/ide.before"
reg_dump HKCU 'Software\Calderix' >"$out/product.before"
drive page "$title" >"$out/page.before"

say "-- answered No"
ANSWER_NOTE=No
drive click "$title" Install >>"$out/run.log" || fail "no Install button"
# The warning, then nothing: the page stays with its "Install" button.
answer_warning_no no "Delphi 7"
sleep 1
shot_window no-page "$title"
drive page "$title" >"$out/page.after-no"
expect_same "the page after No" "$out/page.before" "$out/page.after-no"
reg_dump HKCU "$ide" >"$out/ide.after-no"
reg_dump HKCU 'Software\Calderix' >"$out/product.after-no"
expect_same "the IDE's keys after No" "$out/ide.before" "$out/ide.after-no"
expect_same "the product's keys after No" "$out/product.before" "$out/product.after-no"
expect_no_file "$drive_c/Program Files/Borland/Delphi7/Norvik"
expect_no_file "$drive_c/Program Files/Borland/Delphi7/Projects/Bpl/dclPelmoraD7.bpl"

say "-- answered Yes"
ANSWER_NOTE=Yes
ANSWER_ADDON=No
: >"$out/dialogs.txt"
drive click "$title" Install >>"$out/run.log" || fail "no Install button the second time"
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

say "-- a later IDE whose caption a start option changed: found by its window class"
simulate_ide Delphi12
make_medium "Norvik 12" "Delphi 12"
later='Software\Embarcadero\BDS\23.0'
winrun_background "$out/run.log" "$bin/RunningIde.exe" --class TAppBuilder "Norvik Project - Debugging"
later_window=$!
drive wait "Norvik Project - Debugging" 30000 >/dev/null || fail "the later IDE's window did not open"
start_program "$medium" Setup.exe
answer_licence "I Agree" later
reg_dump HKCU "$later" >"$out/later.before"
reg_dump HKCU 'Software\Calderix' >"$out/later-product.before"
drive page "$title" >"$out/later-page.before"
# Bound to the later key: the package folder offered first is its Win32 package output folder.
expect_contains "$out/later-page.before" 'combo|Packages|$(BDSCOMMONDIR)\Bpl|1|' "the page of the later IDE"
ANSWER_NOTE=No
drive click "$title" Install >>"$out/run.log" || fail "no Install button for the later IDE"
answer_warning_no later "Delphi 12"
sleep 1
drive page "$title" >"$out/later-page.after-no"
expect_same "the later IDE's page after No" "$out/later-page.before" "$out/later-page.after-no"
reg_dump HKCU "$later" >"$out/later.after-no"
reg_dump HKCU 'Software\Calderix' >"$out/later-product.after-no"
expect_same "the later IDE's keys after No" "$out/later.before" "$out/later.after-no"
expect_same "the product's keys after No" "$out/later-product.before" "$out/later-product.after-no"
drive click "$title" Cancel >>"$out/run.log" || fail "no Cancel button"
wait_program
kill "$later_window" 2>/dev/null
wait "$later_window" 2>/dev/null

say "-- the later IDE never started by this user: it is named, and nothing can be installed"
"$wine64" reg delete "HKCU\\$later" /f >>"$out/run.log" 2>&1 </dev/null || fail "the user's key was not deleted"
reg_dump HKCU "$later" >"$out/fresh.before"
reg_dump HKCU 'Software\Calderix' >"$out/fresh-product.before"
start_program "$medium" Setup.exe
if what=$(drive dialog - 30000); then
  shot fresh-Note "$(printf '%s\n' "$what" | sed -n 1p)"
  expect_eq "the box for an IDE never started" "$(printf '%s\n' "$what" | sed -n 2p | tr -d '\r')" Note
  printf '%s\n' "$what" | tr -d '\r' >"$out/fresh-note.txt"
  expect_contains "$out/fresh-note.txt" "Start Delphi 12 Athens once, close it, and run Setup again." "the box"
  drive answer Note OK >>"$out/run.log" || fail "no OK button"
else
  fail "no word that the IDE was never started"
fi
shot_window fresh-page "$title"
if drive click "$title" Install >>"$out/run.log"; then fail "Install could be pressed for an IDE never started"; fi
sleep 1
reg_dump HKCU "$later" >"$out/fresh.after"
reg_dump HKCU 'Software\Calderix' >"$out/fresh-product.after"
expect_same "no key of the IDE never started" "$out/fresh.before" "$out/fresh.after"
expect_same "the product's keys for the IDE never started" "$out/fresh-product.before" "$out/fresh-product.after"
drive click "$title" Cancel >>"$out/run.log" || fail "no Cancel button"
wait_program
e2e_end
