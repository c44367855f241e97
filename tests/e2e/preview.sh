#!/bin/sh
# The preview: it changes nothing in the prefix, byte for byte, and its plan is line for line
# what the same run then changes in the IDE's keys, the product's keys, Add/Remove Programs and
# the files: a first installation, a second one over an edited source, and the removal; then the
# preview through the window, with its plan window.
# Usage: preview.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin preview
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
title=$(page_title "$medium")
delphi="$drive_c/Program Files/Borland/Delphi7"
logs=$(winepath -w "$out" 2>/dev/null | tr -d '\r')

# Setup.exe of the medium without a window; its log in NAME.log (outside drive C), the exit code
# in $code.
silent() { # NAME ARGS...
  name=$1
  shift
  rm -f "$out/$name.log"
  (cd "$medium" && exec wine Setup.exe "$@" "/Log=$logs\\$name.log" >/dev/null 2>>"$out/run.log" </dev/null)
  code=$?
  log "$name: exit code $code"
}
# Every byte of the prefix, once Wine has saved the registry: drive C's files and folders with
# their write times and contents, and the registry files but for what Wine rewrites at every
# program start (measured with "wine cmd /c exit"): each key's time, the display driver's date
# and the display device's properties.
prefix_bytes() { # FILE
  wineserver -w
  (cd "$WINEPREFIX/drive_c" && find . -type d -printf 'D %p %T@\n' -o -type f -printf 'F %p %T@ ' -exec md5sum {} \;) |
    sort >"$1"
  for reg in system.reg user.reg userdef.reg; do
    sed -e '/^#time=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' -e '/^"DriverDateData"=/d' -e '/^@=hex(ffff1003):/d' \
      "$WINEPREFIX/$reg" >>"$1"
  done
  wineserver -p5 >>"$out/run.log" 2>&1 </dev/null
}
# What a run may change, one "what|state" line each, as the plan names it.
state() { # FILE
  probe state 'HKCU:Software\Borland' 'HKCU:Software\Calderix' \
    'HKLM:Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    'HKCU:Software\Microsoft\Windows\CurrentVersion\Uninstall' 'C:' >"$1"
}
# The change between two states in the plan's form, "+ file C:\...", upper case, sorted.
changes() { # BEFORE AFTER
  awk -F'|' 'NR == FNR { was[$1] = $2; next }
             { now[$1] = $2 }
             END { for (k in was) if (!(k in now)) print "- " k; else if (was[k] != now[k]) print "~ " k
                   for (k in now) if (!(k in was)) print "+ " k }' "$1" "$2" | tr 'a-z' 'A-Z' | sort
}
# The plan's lines of a preview's log, cut to what changes() shows, upper case, sorted.
plan_lines() { # LOG
  tr -d '\r' <"$1" | sed -n 's/^[0-9-]* [0-9:]* *\([-+~] \(file\|folder\|key\|value\) .*\)$/\1/p' |
    sed 's/ = .*$//; s/ (was .*$//; s/ (the .*$//' | tr 'a-z' 'A-Z' | sort
}
# A preview and then the same run: the prefix unchanged by the first, the plan the second's changes.
preview_then_run() { # NAME ARGS...
  run=$1
  shift
  say "-- $run"
  prefix_bytes "$out/$run-prefix-before"
  state "$out/$run-state-before"
  silent "$run-preview" /Silent /Preview "$@"
  expect_eq "$run: the preview's exit code" "$code" 0
  prefix_bytes "$out/$run-prefix-after"
  expect_same "$run: the prefix after the preview" "$out/$run-prefix-before" "$out/$run-prefix-after"
  expect_contains "$out/$run-preview.log" "Nothing was changed: this is what the run would change." "$run's plan"
  silent "$run" /Silent "$@"
  expect_eq "$run: exit code" "$code" 0
  state "$out/$run-state-after"
  plan_lines "$out/$run-preview.log" >"$out/$run-plan.txt"
  changes "$out/$run-state-before" "$out/$run-state-after" >"$out/$run-changes.txt"
  [ -s "$out/$run-changes.txt" ] || fail "$run: the run changed nothing"
  expect_same "$run: the plan against the run's changes" "$out/$run-plan.txt" "$out/$run-changes.txt"
}

preview_then_run first-installation /AcceptLicense
expect_contains "$out/first-installation-plan.txt" 'NORVIK\PELMORAGRID.PAS' "the first plan"

# The user edits an installed source: the next installation recycles it and copies it anew. The
# plan names the file that was there before the run, whichever step sends it to the bin.
printf 'unit PelmoraGrid; { edited }\r\n' >"$delphi/Norvik/PelmoraGrid.pas"
touch -d '2024-05-14 12:30' "$delphi/Norvik/PelmoraGrid.pas"
preview_then_run second-installation /AcceptLicense
expect_contains "$out/second-installation-preview.log" 'PelmoraGrid.pas (the file there before goes to the recycle bin)' \
  "the second plan"

preview_then_run removal /Remove

say "-- the preview through the window"
prefix_bytes "$out/window-prefix-before"
: >"$out/dialogs.txt"
start_program "$medium" Setup.exe /Preview "/Log=$logs\\window.log"
answer_licence "I Agree" window
shot_window window-page "$title"
drive click "$title" Install >>"$out/run.log" || fail "window: no Install button"
shot_window window-plan "Setup - Preview" || fail "window: no plan window"
drive click "Setup - Preview" Close >>"$out/run.log" || fail "window: no Close button in the plan window"
wait_program
prefix_bytes "$out/window-prefix-after"
expect_same "window: the prefix after the preview" "$out/window-prefix-before" "$out/window-prefix-after"
expect_contains "$out/window.log" "Preview of the installation of Norvik for Delphi 7" "the window's log"
expect_contains "$out/window.log" 'file C:\Program Files\Borland\Delphi7\Norvik\PelmoraGrid.pas' "the window's log"

say "-- the removal's preview through the window: no question, the plan, nothing changed"
silent installed /Silent /AcceptLicense
prefix_bytes "$out/window-removal-before"
start_program "$medium" Setup.exe /Remove /Preview "/Log=$logs\\window-removal.log"
shot_window window-removal-plan "Setup - Preview" || fail "window removal: no plan window"
drive click "Setup - Preview" Close >>"$out/run.log" || fail "window removal: no Close button in the plan window"
wait_program
prefix_bytes "$out/window-removal-after"
expect_same "window removal: the prefix after the preview" "$out/window-removal-before" "$out/window-removal-after"
expect_contains "$out/window-removal.log" "Preview of the removal of Norvik for Delphi 7" "the window removal's log"
expect_contains "$out/window-removal.log" 'file C:\Program Files\Borland\Delphi7\Norvik\PelmoraGrid.pas' \
  "the window removal's log"
e2e_end
