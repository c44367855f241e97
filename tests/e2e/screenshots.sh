#!/bin/sh
# Screenshots of the setup's windows: for both editions at 96 and 144 dpi, the licence window,
# the setup page and the finish page after an installation, as PNG files in
# BUILD_DIR/screenshots. Runs in a Wine prefix of its own (its screen dpi is changed per run)
# on a virtual display of its own, against a simulated Delphi 7 in that prefix.
# Usage: screenshots.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
out="$build/screenshots"
mkdir -p "$out/home"
rm -f "$out/failures"
: >"$out/run.log"
export WINEPREFIX="$out/prefix"
export HOME="$out/home"
mkdir -p "$build/e2e"
trap e2e_cleanup EXIT
trap 'exit 1' HUP INT TERM
start_display || exit 1
make_prefix
wineserver -p5 >>"$out/run.log" 2>&1 </dev/null
wine cmd /c exit >>"$out/run.log" 2>&1 </dev/null
log="$out/run.log"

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
"$e2e_root/tools/assemble-medium" "$build" "$medium" >>"$log" 2>&1
# Closing notes long enough that the finish page has to scroll.
long="a paragraph long enough to wrap at the width of the finish page several times over, so that"
long="$long the messages of a run no longer fit on the page and the page has to scroll to show the last"
long="$long of them, which the reader reaches with the scroll bar or the keyboard."
sed -i "s/^\(Message[123]=.*\)\r\{0,1\}\$/\1 This closing note is $long/" "$medium/Setup.ini"
cp "$medium/Setup.ini" "$medium/SetupClassic.ini"

title=$(page_title "$medium")

for dpi in 96 144; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >>"$log" 2>&1 </dev/null
  for edition in Setup SetupClassic; do
    name="$edition-$dpi"
    rm -f "$out/$name"-*.png
    start_program "$medium" "$edition.exe"
    if geometry=$(wine "$driver" wait "License Agreement" 30000 2>>"$log" </dev/null); then
      capture "$geometry" "$out/$name-license.png"
      wine "$driver" click "License Agreement" "I Agree" >>"$log" 2>&1 </dev/null
    else
      fail "$name: no licence window"
    fi
    if geometry=$(wine "$driver" wait "$title" 30000 2>>"$log" </dev/null); then
      capture "$geometry" "$out/$name-setup.png"
      if wine "$driver" install "$title" No 120000 >>"$log" 2>&1 </dev/null; then
        geometry=$(wine "$driver" wait "$title" 5000 2>>"$log" </dev/null)
        capture "$geometry" "$out/$name-finish.png"
      else
        fail "$name: no finish page"
      fi
      wine "$driver" click "$title" Close >>"$log" 2>&1 </dev/null || true
    else
      fail "$name: no setup page"
    fi
    wait_program
  done
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >>"$log" 2>&1 </dev/null

# Without its settings file the program names the file and the reason, and ends.
lonely="$out/no-settings"
rm -rf "$lonely"
mkdir -p "$lonely"
cp "$build/bin/Setup.exe" "$lonely/"
start_program "$lonely" Setup.exe
if answer=$(wine "$driver" dialog - 30000 2>>"$log" </dev/null); then
  printf '%s\n' "$answer" | tr -d '\r' >"$out/no-settings.txt"
  capture "$(head -n1 "$out/no-settings.txt")" "$out/Setup-96-no-settings.png"
  wine "$driver" answer - OK >>"$log" 2>&1 </dev/null
  if ! grep -q 'Setup.ini' "$out/no-settings.txt"; then
    fail "the error box does not name the settings file: $(cat "$out/no-settings.txt")"
  fi
else
  fail "no error box without the settings file"
fi
wait_program
if wine "$driver" wait "Setup" 1000 >/dev/null 2>&1 </dev/null; then
  fail "the setup page was shown without its settings file"
fi

# Every picture written and not blank: a single colour has no spread.
for dpi in 96 144; do
  for edition in Setup SetupClassic; do
    for page in license setup finish; do
      png="$out/$edition-$dpi-$page.png"
      if [ ! -s "$png" ]; then
        fail "missing: $png"
        continue
      fi
      spread=$(convert "$png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
      size=$(identify -format '%wx%h' "$png")
      echo "$png $size spread $spread"
      if awk "BEGIN { exit !($spread < 0.02) }"; then
        fail "blank: $png"
      fi
    done
  done
done
e2e_cleanup
trap - EXIT
[ ! -s "$out/failures" ]
