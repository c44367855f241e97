#!/bin/sh
# The options of a run through the page: /SaveAnswers writes the choices a person made, /Log
# names what the run changed, /Answers puts a saved file back on the page, and an answers file
# that is wrong is an error box that ends the run before anything changes.
# Usage: answers-page.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin answers-page
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
title=$(page_title "$medium")
ide='Software\Borland\Delphi\7.0'

say "-- choices made on the page, saved"
mkdir -p "$drive_c/Deploy"
ANSWER_ADDON=No
: >"$out/dialogs.txt"
start_program "$medium" Setup.exe '/SaveAnswers=C:\Deploy\answers.ini' '/Log=C:\Deploy\page.log'
answer_licence "I Agree" saved
drive check "$title" "Demo projects" 0 >>"$out/run.log" || fail "unchecking the demos"
drive type "$title" "Documentation (PDF)" 'C:\Norvik Docs' >>"$out/run.log" || fail "typing the doc folder"
drive type "$title" "Component palette page" 'Grids' >>"$out/run.log" || fail "typing the palette page"
shot_window saved-page "$title"
drive click "$title" Install >>"$out/run.log" || fail "no Install button"
expect_eq "the run ends on" "$(work_dialogs "$title" saved)" finish
drive click "$title" Close >>"$out/run.log"
wait_program
answers="$drive_c/Deploy/answers.ini"
expect_file "$answers"
tr -d '\r' <"$answers" >"$out/answers.txt"
expect_contains "$out/answers.txt" 'Palette=Grids' "the saved answers"
expect_eq "the saved demos" "$(sed -n '/^\[Demos\]/,/^\[/p' "$out/answers.txt" | grep '^Install=')" 'Install=no'
expect_eq "the saved doc folder" "$(sed -n '/^\[Doc\]/,/^\[/p' "$out/answers.txt" | grep '^Folder=')" \
  'Folder=C:\Norvik Docs'
expect_eq "the saved units folder" "$(sed -n '/^\[Units\]/,/^\[/p' "$out/answers.txt" | grep '^Folder=')" \
  'Folder=$(DELPHI)\Norvik'
expect_contains "$drive_c/Deploy/page.log" 'File copied: C:\Norvik Docs\NorvikGuide.pdf' "the page's log"
expect_contains "$drive_c/Deploy/page.log" 'Known Packages "$(DELPHI)\Projects\Bpl\dclPelmoraD7.bpl"' "the page's log"
expect_contains "$drive_c/Deploy/page.log" 'Exit code 0: done' "the page's log"
expect_no_file "$drive_c/Program Files/Borland/Delphi7/Norvik/Grid Demo"

say "-- the saved answers put back on the page"
# The page's saved choices would show the same; forget them, so only the file can.
wine reg delete 'HKCU\Software\Calderix' /f >>"$out/run.log" 2>&1 </dev/null
start_program "$medium" Setup.exe '/Answers=C:\Deploy\answers.ini'
answer_licence "I Agree" answered
shot_window answered-page "$title"
drive page "$title" >"$out/answered-page.txt"
expect_contains "$out/answered-page.txt" 'check|Demo projects|0|1' "the page"
expect_contains "$out/answered-page.txt" 'combo|Documentation (PDF)|C:\Norvik Docs|1|' "the page"
expect_contains "$out/answered-page.txt" 'combo|Component palette page|Grids|1|' "the page"
drive click "$title" Cancel >>"$out/run.log" || fail "no Cancel button"
wait_program

say "-- an answers file that is wrong"
printf '[Doc]\r\nFolder=$(NOSUCHMACRO)\\Docs\r\n' >"$drive_c/Deploy/macro.ini"
reg_dump HKCU "$ide" >"$out/ide.before"
: >"$out/dialogs.txt"
ANSWER_ADDON=OK
start_program "$medium" Setup.exe '/Answers=C:\Deploy\macro.ini'
answer_licence "I Agree" macro
expect_eq "the start ends" "$(work_dialogs Setup macro)" gone
wait_program
expect_contains "$out/dialogs.txt" 'Answers: Folder in [Doc] "$(NOSUCHMACRO)\Docs" holds a macro that Delphi does not know' \
  "the error box"
reg_dump HKCU "$ide" >"$out/ide.after"
expect_same "the IDE's keys after the error" "$out/ide.before" "$out/ide.after"
e2e_end
