#!/bin/sh
# Starts that end without an installation through the window: the licence declined, libraries
# named like the system's beside Setup.exe, and arguments the program does not know. (The
# removal answered No, a medium without its settings file and an IDE that is not installed are
# shown in process by the setup tests.)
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

say "-- an installation for the start options below to leave alone"
ANSWER_ADDON=No
install_with_defaults "$medium" Setup.exe installed
snapshot installed
expect_contains "$out/installed.reg" 'UninstallString="C:\Norvik 4.2\Setup.exe" /Remove' "the Add/Remove Programs list"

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

e2e_end
