#!/bin/sh
# Screenshots of the setup's windows: for both editions at 96 and 144 dpi, the licence window,
# the setup page and the finish page after an installation, as PNG files in
# BUILD_DIR/screenshots. Runs in a Wine prefix of its own (its screen dpi is changed per run)
# on the test session's virtual display, against a simulated Delphi 7 in that prefix.
# Usage: screenshots.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
out="$build/screenshots"
mkdir -p "$out"
export WINEPREFIX="$out/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export HOME="$out/home"
mkdir -p "$HOME"
if [ -f "$build/test-session/display" ]; then
  DISPLAY=$(cat "$build/test-session/display")
  export DISPLAY
fi
[ -n "${DISPLAY:-}" ] || { echo "screenshots: no display; start tools/test-session first" >&2; exit 1; }
log="$out/wine.log"
: >"$log"
driver="$build/bin/WindowDriver.exe"

cleanup() { wineserver -k 2>/dev/null || true; }

# Waits for a program started in the background; one that has not ended after 30 s is ended.
finish() { # pid
  i=0
  while kill -0 "$1" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
  if kill -0 "$1" 2>/dev/null; then
    echo "program $1 did not end; ending it" >&2
    kill "$1" 2>/dev/null
    status=1
  fi
  wait "$1" || true
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >>"$log" 2>&1 </dev/null
fi
wineserver -p5 >>"$log" 2>&1 </dev/null || true

# A simulated Delphi 7: its installation key (32-bit view), library paths and palette pages.
delphi='C:\\Program Files\\Borland\\Delphi7\\'
mkdir -p "$WINEPREFIX/drive_c/Program Files/Borland/Delphi7/Projects/Bpl" \
  "$WINEPREFIX/drive_c/Program Files/Borland/Delphi7/Lib" "$WINEPREFIX/drive_c/Program Files/Borland/Delphi7/Bin"
cat >"$out/ide.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="N"

[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Borland\\Delphi\\7.0]
"RootDir"="$delphi"
"Version"="Enterprise"

[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Library]
"Search Path"="\$(DELPHI)\\\\Lib;\$(DELPHI)\\\\Bin;\$(DELPHI)\\\\Imports;\$(DELPHI)\\\\Projects\\\\Bpl"
"Browsing Path"="\$(DELPHI)\\\\Source\\\\Vcl;\$(DELPHI)\\\\Source\\\\Rtl\\\\Common"
"Package DPL Output"="\$(DELPHI)\\\\Projects\\\\Bpl"
"Package DCP Output"="\$(DELPHI)\\\\Projects\\\\Bpl"

[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Palette]
"Standard"="StdCtrls.TButton;StdCtrls.TLabel"
"Additional"="Buttons.TBitBtn"
"Win32"="ComCtrls.TTabControl"
"System"="ExtCtrls.TTimer"
"Data Access"="DB.TDataSource"
"Data Controls"="DBGrids.TDBGrid"
"dbExpress"="SqlExpr.TSQLConnection"
REG
wine regedit /S "$out/ide.reg" >>"$log" 2>&1 </dev/null

medium="$out/medium"
"$root/tools/assemble-medium" "$build" "$medium"
# Closing notes long enough that the finish page has to scroll.
long="a paragraph long enough to wrap at the width of the finish page several times over, so that"
long="$long the messages of a run no longer fit on the page and the page has to scroll to show the last"
long="$long of them, which the reader reaches with the scroll bar or the keyboard."
sed -i "s/^\(Message[123]=.*\)\r\{0,1\}\$/\1 This closing note is $long/" "$medium/Setup.ini"
cp "$medium/Setup.ini" "$medium/SetupClassic.ini"

caption=$(sed -n 's/^Component=\(.*\)\r\{0,1\}$/\1/p' "$medium/Setup.ini" | head -n1)
version=$(sed -n 's/^ComponentVersion=\(.*\)\r\{0,1\}$/\1/p' "$medium/Setup.ini" | head -n1)
title="$caption $version - Setup"

# Captures the window at "x y w h" into a PNG.
capture() { # geometry file
  set -- $1 "$2"
  import -window root -crop "${3}x${4}+${1}+${2}" +repage "$5"
}

status=0
for dpi in 96 144; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >>"$log" 2>&1 </dev/null
  for edition in Setup SetupClassic; do
    name="$edition-$dpi"
    rm -f "$out/$name"-*.png
    (cd "$medium" && wine "$edition.exe" >>"$log" 2>&1 </dev/null) &
    program=$!
    if geometry=$(wine "$driver" wait "License Agreement" 30000 2>>"$log" </dev/null); then
      capture "$geometry" "$out/$name-license.png"
      wine "$driver" click "License Agreement" "I Agree" >>"$log" 2>&1 </dev/null
    else
      echo "$name: no licence window" >&2
      status=1
    fi
    if geometry=$(wine "$driver" wait "$title" 30000 2>>"$log" </dev/null); then
      capture "$geometry" "$out/$name-setup.png"
      if wine "$driver" install "$title" No 120000 >>"$log" 2>&1 </dev/null; then
        geometry=$(wine "$driver" wait "$title" 5000 2>>"$log" </dev/null)
        capture "$geometry" "$out/$name-finish.png"
      else
        echo "$name: no finish page" >&2
        status=1
      fi
      wine "$driver" click "$title" Close >>"$log" 2>&1 </dev/null || true
    else
      echo "$name: no setup page" >&2
      status=1
    fi
    finish $program
  done
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >>"$log" 2>&1 </dev/null

# Without its settings file the program names the file and the reason, and ends.
lonely="$out/no-settings"
rm -rf "$lonely"
mkdir -p "$lonely"
cp "$build/bin/Setup.exe" "$lonely/"
(cd "$lonely" && wine Setup.exe >>"$log" 2>&1 </dev/null) &
program=$!
if answer=$(wine "$driver" dialog - 30000 2>>"$log" </dev/null); then
  printf '%s\n' "$answer" | tr -d '\r' >"$out/no-settings.txt"
  capture "$(head -n1 "$out/no-settings.txt")" "$out/Setup-96-no-settings.png"
  wine "$driver" answer - OK >>"$log" 2>&1 </dev/null
  if ! grep -q 'Setup.ini' "$out/no-settings.txt"; then
    echo "the error box does not name the settings file:" >&2
    cat "$out/no-settings.txt" >&2
    status=1
  fi
else
  echo "no error box without the settings file" >&2
  status=1
fi
finish $program
if wine "$driver" wait "Setup" 1000 >/dev/null 2>&1 </dev/null; then
  echo "the setup page was shown without its settings file" >&2
  status=1
fi

# Every picture written and not blank: a single colour has no spread.
for dpi in 96 144; do
  for edition in Setup SetupClassic; do
    for page in license setup finish; do
      png="$out/$edition-$dpi-$page.png"
      if [ ! -s "$png" ]; then
        echo "missing: $png" >&2
        status=1
        continue
      fi
      spread=$(convert "$png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
      size=$(identify -format '%wx%h' "$png")
      echo "$png $size spread $spread"
      if awk "BEGIN { exit !($spread < 0.02) }"; then
        echo "blank: $png" >&2
        status=1
      fi
    done
  done
done
exit $status
