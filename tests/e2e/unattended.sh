#!/bin/sh
# Runs as deployment tools start the program: no display, options on the command line, only the
# exit code and the log to read. Each exit code from a real situation (5, the running IDE, needs
# a window and is in running-ide.sh); a run that stops changes nothing; the log names every file
# and registry value that changes. Last, the vendor's /Check of a medium: its exit code and its line,
# and nothing changed.
# Usage: unattended.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin unattended headless
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
ide='Software\Borland\Delphi\7.0'
delphi="$drive_c/Program Files/Borland/Delphi7"
temp="$drive_c/users/$(id -un)/Temp"

# Setup.exe of the medium (or of the folder in $from) without a window; the exit code in $code,
# what it wrote to its redirected output in NAME.out.
silent() { # NAME ARGS...
  name=$1
  shift
  (cd "${from:-$medium}" && exec wine Setup.exe "$@" >"$out/$name.out" 2>>"$out/run.log" </dev/null)
  code=$?
  log "$name: exit code $code"
}
# A run that must stop: its exit code, its reason in the log, and nothing changed.
expect_stop() { # NAME CODE REASON ARGS...
  name=$1 want=$2 reason=$3
  shift 3
  snapshot "$name-before"
  silent "$name" "$@"
  expect_eq "$name: exit code" "$code" "$want"
  expect_contains "$out/$name.out" "$reason" "$name's log"
  expect_contains "$out/$name.out" "Exit code $want: " "$name's log"
  snapshot "$name-after"
  expect_same "$name: the registry" "$out/$name-before.reg" "$out/$name-after.reg"
  expect_same "$name: the files" "$out/$name-before.files" "$out/$name-after.files"
}
# Every value that differs between two dumps is named in the log as set or deleted, or its key
# as deleted; the install log's own key is left out (the log names the files it records).
expect_logged_values() { # BEFORE AFTER LOG
  for dump in "$1" "$2"; do
    awk '/^\[/ { key = $0; quiet = ($0 ~ /\\Log\]$/); next } !quiet { print key "|" $0 }' "$dump" >"$dump.logged"
  done
  diff "$1.logged" "$2.logged" | sed -n 's/^[<>] //p' | sort -u | while IFS= read -r line; do
    key=${line%%]|*}
    key=${key#[}
    value=${line#*]|}
    name=${value%%=*}
    grep -qF "\"$name\" " "$3" && continue
    grep -qiF "Registry key deleted: " "$3" && grep -i "Registry key deleted: " "$3" | grep -qiF "\\$key" && continue
    fail "the log names no change of \"$name\" in $key ($value)"
  done
}
# Every file that came or went below the IDE's folder is named in the log.
expect_logged_files() { # BEFORE AFTER LOG
  diff "$1" "$2" | sed -n 's/^[<>] //p' | grep '|A$' | sed 's/|.*//' | sort -u | while IFS= read -r file; do
    tr -s '\\' <"$3" | grep -qF "\\Borland\\$file" || fail "the log names no change of $file"
  done
}

say "-- command lines that are wrong"
expect_stop unknown 1 'Unknown option "/Bogus"' /Silent /AcceptLicense /Bogus
expect_stop preview-save 1 'cannot be used with /Preview' /Silent /AcceptLicense /Preview '/SaveAnswers=C:\a.ini'
expect_stop no-answers 1 'does not exist' /Silent /AcceptLicense '/Answers=C:\none.ini'
expect_stop no-log-folder 1 'Cannot open log file "C:\none\setup.log"' /Silent /AcceptLicense '/Log=C:\none\setup.log'
printf '[Source]\r\nInstall=perhaps\r\n' >"$drive_c/bad.ini"
expect_stop bad-answers 1 'line 2: Install in [Source] must be yes or no' /Silent /AcceptLicense '/Answers=C:\bad.ini'
printf '[Source]\r\nFolder=$(NOSUCHMACRO)\\Norvik\r\n' >"$drive_c/macro.ini"
expect_stop unknown-macro 1 'holds a macro that Delphi does not know' /Silent /AcceptLicense '/Answers=C:\macro.ini'

say "-- runs that stop"
expect_stop licence 3 'needs /AcceptLicense' /Silent
lonely="$drive_c/Lonely"
mkdir -p "$lonely"
cp "$bin/Setup.exe" "$lonely/"
from=$lonely
expect_stop no-settings 2 'Setup.ini' /Silent /AcceptLicense
from=
expect_stop nothing-to-remove 8 'Exit code 8' /Remove /Silent
make_medium "Norvik D5" "Delphi 5"
d5=$medium
make_medium "Norvik 4.2" "Delphi 7"
snapshot not-installed-before
from=$d5
silent not-installed /Silent /AcceptLicense
from=
expect_eq "not-installed: exit code" "$code" 4
expect_contains "$out/not-installed.out" 'Target IDE: Delphi 5 is not installed.' "not-installed's log"
snapshot not-installed-after
expect_same "not-installed: the registry" "$out/not-installed-before.reg" "$out/not-installed-after.reg"

make_medium "Norvik 10.5" "Delphi 10.5"
from=$medium
expect_stop unknown-ide 4 'Delphi 10.5' /Silent /AcceptLicense
from=
simulate_ide Delphi12Fresh
make_medium "Norvik 12" "Delphi 12"
from=$medium
expect_stop never-started 4 'has never been started by this user' /Silent /AcceptLicense
from=
make_medium "Norvik 4.2" "Delphi 7"

say "-- /? in a silent run goes to the log"
silent help /Silent /?
expect_eq "help: exit code" "$code" 0
expect_contains "$out/help.out" '/AcceptLicense' "help's log"

say "-- an installation with an answers file"
snapshot installed-before
mkdir -p "$out/help-before"
cp "$delphi/Help/d7.ohl" "$delphi/Help/d7.ohi" "$out/help-before/"
printf '; made by hand\r\n[Setup]\r\nPalette=Grids\r\n[Demos]\r\nInstall=no\r\n[Doc]\r\nFolder=C:\\Norvik Docs\r\n' \
  >"$drive_c/answers.ini"
rm -f "$temp/Norvik Setup.log"
silent install /Silent /AcceptLicense '/Answers=C:\answers.ini'
expect_eq "install: exit code" "$code" 0
expect_file "$temp/Norvik Setup.log"
# The log file holds what the output showed (its first line names the same start).
expect_eq "install: the log file's lines" "$(wc -l <"$temp/Norvik Setup.log")" "$(wc -l <"$out/install.out")"
expect_file "$delphi/Norvik/PelmoraGrid.pas"
expect_file "$drive_c/Norvik Docs/NorvikGuide.pdf"
expect_no_file "$delphi/Norvik/Grid Demo"
expect_contains "$out/install.out" 'Choice Demos: not installed' "install's log"
expect_contains "$out/install.out" 'Palette "Grids" = "' "install's log"
expect_contains "$out/install.out" 'Finish: All files copied successfully' "install's log"
expect_contains "$out/install.out" 'Exit code 0: ' "install's log"
snapshot installed
expect_logged_values "$out/installed-before.reg" "$out/installed.reg" "$out/install.out"
expect_logged_files "$out/installed-before.files" "$out/installed.files" "$out/install.out"
expect_contains "$out/installed.reg" 'UninstallString="C:\Norvik 4.2\Setup.exe" /Remove' "the Add/Remove Programs list"

say "-- a registration that fails: the search path is a list of strings"
wine reg add 'HKCU\Software\Borland\Delphi\7.0\Library' /v 'Search Path' /t REG_MULTI_SZ /d 'C:\Lib' /f \
  >>"$out/run.log" 2>&1 </dev/null
silent registration /Silent /AcceptLicense '/Answers=C:\answers.ini' '/Log=C:\registration.log'
expect_eq "registration: exit code" "$code" 7
expect_contains "$out/registration.out" "library search path could not be read" "registration's log"
expect_file "$drive_c/registration.log"
expect_eq "registration: /Log's file holds the output's lines" "$(wc -l <"$drive_c/registration.log")" \
  "$(wc -l <"$out/registration.out")"

say "-- a file that cannot be copied: a folder in its place"
wine reg add 'HKCU\Software\Borland\Delphi\7.0\Library' /v 'Search Path' /d '$(DELPHI)\Lib' /f \
  >>"$out/run.log" 2>&1 </dev/null
silent removal-1 /Remove /Silent
expect_eq "removal-1: exit code" "$code" 0
expect_contains "$out/removal-1.out" 'File changed: C:\Program Files\Borland\Delphi7\Help\d7.ohl' "removal-1's log"
expect_contains "$out/removal-1.out" 'Pelmora.hlp' "removal-1's log"
mkdir -p "$delphi/Projects/Bpl/PelmoraD7.bpl"
silent files /Silent /AcceptLicense '/Answers=C:\answers.ini'
expect_eq "files: exit code" "$code" 6
expect_contains "$out/files.out" 'PelmoraD7.bpl could not be copied' "files' log"
rmdir "$delphi/Projects/Bpl/PelmoraD7.bpl"

say "-- the silent removal"
snapshot before-removal
silent removal /Remove /Silent
expect_eq "removal: exit code" "$code" 0
expect_lacks "$out/removal.out" 'Message "Confirm"' "removal's log"
expect_contains "$out/removal.out" 'Finish: Norvik is removed' "removal's log"
snapshot removed
expect_logged_values "$out/before-removal.reg" "$out/removed.reg" "$out/removal.out"
expect_logged_files "$out/before-removal.files" "$out/removed.files" "$out/removal.out"
# The IDE as before the first installation, but the search path that this scenario rewrote and
# the palette page that the answers made, which stays as an empty page like any emptied page;
# the product keeps the choices of its last run.
without_product() { awk '/^\[/ { product = ($0 ~ /^\[Software\\Calderix/) } !product' "$1"; }
without_product "$out/installed-before.reg" | grep -v '^Search Path=' >"$out/installed-before.cmp"
without_product "$out/removed.reg" | grep -v '^Search Path=' | grep -v '^Grids=$' >"$out/removed.cmp"
expect_same "the registry after the removal" "$out/installed-before.cmp" "$out/removed.cmp"
# The files as before (the IDE's empty include\vcl too: not the installation's), but for the times
# of the help files (their contents are compared) and the help system's index that registration
# deleted.
listing() { sed 's/|[^|]*|/|/' "$1" | grep -v 'd7\.gid|'; }
listing "$out/installed-before.files" >"$out/installed-before.files.cmp"
listing "$out/removed.files" >"$out/removed.files.cmp"
expect_same "the files after the removal" "$out/installed-before.files.cmp" "$out/removed.files.cmp"
for file in d7.ohl d7.ohi; do
  expect_same "$file after the removal" "$out/help-before/$file" "$delphi/Help/$file"
done
expect_no_file "$drive_c/Norvik Docs"
silent removal-again /Remove /Silent
expect_eq "removal-again: exit code" "$code" 8

say "-- the vendor's check of a medium"
make_medium "Checked" "Delphi 7"
from=$medium
silent check-clean /Check
expect_eq "check of the demo medium: exit code" "$code" 0
expect_contains "$out/check-clean.out" "0 errors, 0 warnings" "the check's output"
sed -i 's/^HELP=Pelmora\.hlp/HELP=Pelmora2.hlp/' "$medium/Setup.ini"
medium_sums() { (cd "$medium" && find . -type f -exec md5sum {} + | sort -k 2); }
medium_sums >"$out/check-medium-before"
snapshot check-before
silent check-planted /Check
expect_eq "check of a medium with a planted error: exit code" "$code" 10
tr -d '\r' <"$out/check-planted.out" >"$out/check-planted.txt"
expect_eq "the check's output" "$(cat "$out/check-planted.txt")" "$(printf '%s\n%s' \
  'error: Setup.ini(27): [REGISTER] HELP "Pelmora2.hlp" is not in the Help folder: its registration fails. Put Pelmora2.hlp into Help, or correct the name.' \
  '1 error, 0 warnings')"
medium_sums >"$out/check-medium-after"
snapshot check-after
expect_same "check: the medium" "$out/check-medium-before" "$out/check-medium-after"
expect_same "check: the registry" "$out/check-before.reg" "$out/check-after.reg"
expect_same "check: the files" "$out/check-before.files" "$out/check-after.files"
from=
e2e_end
