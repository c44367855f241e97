#!/bin/sh
# Starts that end without an installation: the licence declined, "/REMOVE" answered No, a
# medium without its settings file, and an IDE that is not installed.
# Usage: refusals.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin refusals
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
title=$(page_title "$medium")
ide='Software\Borland\Delphi\7.0'

say "-- licence declined"
snapshot before
start_program "$medium" Setup.exe
answer_licence "I Don't Agree" declined
wait_program
drive wait "$title" 1000 >/dev/null 2>&1 && fail "the page showed after the licence was declined"
snapshot declined
expect_same "the registry after the declined licence" "$out/before.reg" "$out/declined.reg"
expect_same "the files after the declined licence" "$out/before.files" "$out/declined.files"

say "-- libraries named like the system's beside Setup.exe"
# As in a download folder: the program must take its libraries from the system folder only.
download="$drive_c/Download"
cp -r "$medium" "$download"
for name in Msftedit.dll Riched20.dll; do cp "$bin/MarkingLibrary.dll" "$download/$name"; done
start_program "$download" Setup.exe
answer_licence "I Don't Agree" download
wait_program
for name in Msftedit.dll Riched20.dll; do
  [ -e "$download/$name.loaded" ] && fail "the $name beside Setup.exe was loaded"
done
rm -rf "$download"

say "-- /REMOVE answered No"
ANSWER_ADDON=No
install_with_defaults "$medium" Setup.exe installed
snapshot installed
: >"$out/dialogs.txt"
start_program "$medium" Setup.exe /REMOVE
ANSWER_CONFIRM=No
expect_eq "the removal start ends" "$(work_dialogs "$title" remove-no)" gone
wait_program
expect_eq "the question" "$(cat "$out/dialogs.txt")" \
  'Confirm|Remove all Delphi 7 Norvik components  and delete all files?|No'
snapshot after-no
expect_same "the registry after /REMOVE and No" "$out/installed.reg" "$out/after-no.reg"
expect_same "the files after /REMOVE and No" "$out/installed.files" "$out/after-no.files"
expect_contains "$out/after-no.reg" 'UninstallString="C:\Norvik 4.2\Setup.exe" /Remove' "the Add/Remove Programs list"

say "-- arguments the program does not know, and a removal switch that is not first: the page"
# A window and none of the unattended options: the program runs as it always did, and the log
# that was asked for names what it left alone.
start_program "$medium" Setup.exe /Bogus -Remove '/Log=C:\bogus.log'
answer_licence "I Agree" bogus
if drive wait "$title" 30000 >/dev/null; then
  shot_window bogus-page "$title"
  drive click "$title" Cancel >>"$out/run.log" || fail "bogus: no Cancel button"
else
  fail "the page did not show with an unknown argument"
fi
wait_program
expect_contains "$drive_c/bogus.log" 'Argument ignored: "/Bogus" is not an option of this program (see /?).' "the log"
expect_contains "$drive_c/bogus.log" \
  'Argument ignored: "-Remove": only "/Remove" as the first argument starts the removal.' "the log"
expect_contains "$drive_c/bogus.log" 'Exit code 0: done' "the log"
snapshot after-bogus
expect_same "the registry after /Bogus -Remove" "$out/installed.reg" "$out/after-bogus.reg"
expect_same "the files after /Bogus -Remove" "$out/installed.files" "$out/after-bogus.files"

say "-- no settings file"
lonely="$drive_c/Lonely"
mkdir -p "$lonely"
cp "$bin/Setup.exe" "$lonely/"
# The error box is captioned with the program's name, like the add-on offer.
ANSWER_ADDON=OK
: >"$out/dialogs.txt"
start_program "$lonely" Setup.exe
expect_eq "the start without settings ends" "$(work_dialogs Setup lonely)" gone
wait_program
expect_contains "$out/dialogs.txt" 'Setup.ini' "the error box"
expect_eq "boxes" "$(wc -l <"$out/dialogs.txt")" 1

say "-- an IDE that is not installed"
make_medium "Norvik D5" "Delphi 5"
title=$(page_title "$medium")
snapshot before-d5
start_program "$medium" Setup.exe
answer_licence "I Agree" d5
shot_window d5-page "$title"
drive page "$title" >"$out/d5-page.txt"
# The page is offered; the choices that need the IDE are missing or count from an empty root.
expect_contains "$out/d5-page.txt" 'check|Packages|1|1' "the page"
expect_contains "$out/d5-page.txt" 'combo|Packages|\Norvik|1|' "the page"
expect_contains "$out/d5-page.txt" 'combo|Component palette page|Norvik|1|;Norvik;;Norvik Extra;' "the page"
drive click "$title" Cancel >>"$out/run.log" || fail "no Cancel button"
wait_program
snapshot after-d5
expect_same "the registry after Cancel" "$out/before-d5.reg" "$out/after-d5.reg"
e2e_end
