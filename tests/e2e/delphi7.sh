#!/bin/sh
# A user's life with the full edition and Delphi 7, through the real windows:
# 1. the first installation with every category, the add-on offer answered Yes;
# 2. a second installation over the first with other choices, which shows the saved ones, into
#    a units folder that already holds the user's own file of an installed name;
# 3. a source file and a C++ header edited, then the removal started from the Add/Remove
#    Programs entry;
# 4. a medium whose [DELETE] section names the IDE's own files, which go to the recycle bin.
# Usage: delphi7.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin delphi7

simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
# Attributes that the copy carries over (hidden) and drops (read-only).
winrun attrib +h 'C:\Norvik 4.2\Units\PelmoraGrid.dfm' >>"$out/run.log"
winrun attrib +r 'C:\Norvik 4.2\Source\Pelmora.inc' >>"$out/run.log"
title=$(page_title "$medium")
delphi='C:\Program Files\Borland\Delphi7'
d7="$drive_c/Program Files/Borland/Delphi7"
ide='Software\Borland\Delphi\7.0'
product='Software\Calderix\Norvik\Install'
uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'
cp "$d7/Help/d7.ohl" "$out/d7.ohl.before"
cp "$d7/Help/d7.ohi" "$out/d7.ohi.before"
reg_dump HKCU "$ide" >"$out/ide-hkcu.before"
reg_dump HKLM "$ide" >"$out/ide-hklm.before"

# --- 1. First installation --------------------------------------------------------------
say "-- first installation"
start_program "$medium" Setup.exe
answer_licence "I Agree" first
shot_window first-page "$title"
drive page "$title" >"$out/first-page.txt"
# A first start offers the choices and checks every category.
expect_contains "$out/first-page.txt" 'check|Packages|1|1' "first page"
expect_contains "$out/first-page.txt" 'check|Documentation (PDF)|1|1' "first page"
expect_contains "$out/first-page.txt" 'combo|Packages|$(DELPHI)\Norvik|1|$(DELPHI)\Norvik;C:\Components\Norvik;$(DELPHI)\Projects\Bpl;$(DELPHI)\bin;C:\windows\syswow64' "first page"
expect_contains "$out/first-page.txt" 'combo|Component palette page|Norvik|1|' "first page"
expect_contains "$out/first-page.txt" ';Standard;' "palette choices"
expect_contains "$out/first-page.txt" ';Data Controls;' "palette choices"
expect_contains "$out/first-page.txt" ';Norvik;;Norvik Extra;' "palette choices"
drive type "$title" "Unit & Libraries (dcu, obj, dfm)" 'C:\Components\Norvik\Units' >>"$out/run.log" || fail "typing the units folder"
drive type "$title" "Source files (pas, dfm)" 'C:\Components\Norvik\Source' >>"$out/run.log" || fail "typing the source folder"
drive type "$title" "Demo projects" 'C:\Components\Norvik\Demos' >>"$out/run.log" || fail "typing the demo folder"
drive type "$title" "Documentation (PDF)" 'C:\Components\Norvik\Doc' >>"$out/run.log" || fail "typing the doc folder"
shot_window first-chosen "$title"
drive click "$title" Install >>"$out/run.log" || fail "no Install button"
expect_eq "first run ends on" "$(work_dialogs "$title" first)" finish
drive finish "$title" | tr -d '\r' >"$out/first-finish.txt"
cat >"$out/first-finish.expected" <<'TEXT'
Installing Norvik for Delphi 7

All files copied successfully

Package dclPelmoraD7.bpl Installed

Helpfile Pelmora.hlp registered

Thank you for installing Norvik 4.2.

Open "Demos\Grid Demo\GridDemo.dpr" to see the grid at work.

The components are on the palette page you chose.

Restart Delphi 7 if it was running during the installation.

NOTE:
You can uninstall the components via 'Add/Remove Programs' in the Control Panel

Tavrel 2.1 Installation

Tavrel is installed.
Start it from the Tavrel group of the Programs menu.

TEXT
expect_same "first finish page" "$out/first-finish.expected" "$out/first-finish.txt"
printf '%s\n' 'Setup|Do you want to install a new version of the Tavrel?|Yes' \
  'Calderix Installer|You are about to install:Tavrel 2.1|OK' \
  'Calderix Installer|Tavrel is loaded the next time the IDE starts.|OK' >"$out/first-dialogs.expected"
cp "$out/dialogs.txt" "$out/first-dialogs.txt" 2>/dev/null
expect_same "first run's message boxes" "$out/first-dialogs.expected" "$out/first-dialogs.txt"
drive click "$title" Close >>"$out/run.log"
wait_program

# Files: categories where chosen, packages redirected to the IDE's package output folder, every
# copy marked with midnight, read-only dropped, hidden kept.
files_of 'C:\Components\Norvik' >"$out/first-components.txt"
files_of "$delphi" >"$out/first-delphi.txt"
for f in 'Units\PelmoraGrid.dcu|00:00:00|A' 'Units\Win32\PelmoraGrid.dcu|00:00:00|A' \
  'Units\Win64\PelmoraGrid.dcu|00:00:00|A' 'Units\PelmoraGrid.dfm|00:00:00|HA' 'Source\Pelmora.inc|00:00:00|A' \
  'Source\PelmoraGrid.pas|00:00:00|A' 'Demos\Grid Demo\GridDemo.dpr|00:00:00|A' 'Doc\NorvikGuide.pdf|00:00:00|A'; do
  expect_contains "$out/first-components.txt" "$f" "C:\\Components\\Norvik"
done
for f in 'Projects\Bpl\dclPelmoraD7.bpl|00:00:00|A' 'Projects\Bpl\PelmoraD7.dcp|00:00:00|A' \
  'include\vcl\PelmoraGrid.hpp|00:00:00|A' 'Help\Pelmora.hlp|00:00:00|A'; do
  expect_contains "$out/first-delphi.txt" "$f" "the Delphi folder"
done
# The medium's platform folders are ordinary folders to Delphi 7: made below the package folder,
# their package files redirected like all others, so they stay empty.
grep -v '|D$' "$out/first-delphi.txt" >"$out/first-delphi-files.txt"
expect_lacks "$out/first-delphi-files.txt" 'Norvik\' "the Delphi folder's files (packages go to Projects\\Bpl)"
expect_no_file "$d7/Help/d7.gid"

reg_dump HKCU "$product" >"$out/first-product.reg"
log_key="$product\\Delphi7\\Log"
# 18 files and the 8 of the medium's platform folders (Package\Win32, Package\Win64, Units\Win32,
# Units\Win64), which Delphi 7 copies as ordinary folders.
expect_eq "FileCount" "$(value_of "$out/first-product.reg" "$log_key" FileCount)" "dword:26"
# Every category folder and subfolder, the four platform folders among them, and the IDE's own Help
# and include\vcl folders, which are marked as there before: the removal leaves them.
expect_eq "DirCount" "$(value_of "$out/first-product.reg" "$log_key" DirCount)" "dword:13"
expect_eq "ExistingDir1" "$(value_of "$out/first-product.reg" "$log_key" ExistingDir1)" 'C:\Program Files\Borland\Delphi7\\include\vcl'

expect_eq "Package1" "$(value_of "$out/first-product.reg" "$log_key" Package1)" '$(DELPHI)\Projects\Bpl\dclPelmoraD7.bpl'
expect_eq "Component3" "$(value_of "$out/first-product.reg" "$log_key" Component3)" 'TPelmoraDataSet'
expect_eq "Help1" "$(value_of "$out/first-product.reg" "$log_key" Help1)" 'Pelmora.hlp'
expect_eq "SourceDir" "$(value_of "$out/first-product.reg" "$log_key" SourceDir)" 'C:\Norvik 4.2\'
expect_eq "SearchPath" "$(value_of "$out/first-product.reg" "$log_key" SearchPath)" 'C:\Components\Norvik\Units'
expect_eq "BrowsePath" "$(value_of "$out/first-product.reg" "$log_key" BrowsePath)" 'C:\Components\Norvik\Source'
expect_eq "File1" "$(value_of "$out/first-product.reg" "$log_key" File1)" "$delphi\\\\Projects\\Bpl\\dclPelmoraD7.bpl"
choices="$product\\Delphi7"
expect_eq "SetupPalette" "$(value_of "$out/first-product.reg" "$choices" SetupPalette)" 'Norvik'
expect_eq "SetupUnitPath" "$(value_of "$out/first-product.reg" "$choices" SetupUnitPath)" 'C:\Components\Norvik\Units'
expect_eq "SetupPackagePath" "$(value_of "$out/first-product.reg" "$choices" SetupPackagePath)" '$(DELPHI)\Norvik'
expect_eq "SetupDemo" "$(value_of "$out/first-product.reg" "$choices" SetupDemo)" 'dword:1'
expect_eq "InstalledHelpPath" "$(value_of "$out/first-product.reg" "$choices" InstalledHelpPath)" "$delphi\\\\Help"
expect_eq "InstalledDocPath" "$(value_of "$out/first-product.reg" "$choices" InstalledDocPath)" 'C:\Components\Norvik\Doc'

reg_dump HKCU "$ide" >"$out/first-ide.reg"
expect_eq "Known Packages" "$(value_of "$out/first-ide.reg" "$ide\\Known Packages" '$(DELPHI)\Projects\Bpl\dclPelmoraD7.bpl')" \
  'Norvik Pelmora Components'
expect_eq "Palette page" "$(value_of "$out/first-ide.reg" "$ide\\Palette" Norvik)" \
  'Pelmora.TPelmoraGrid;PelmoraNavigator.TPelmoraNavigator;PelmoraData.TPelmoraDataSet;'
# Wine lists values sorted by name, so the page's place after "Data Controls" is not visible
# here; every other page is kept as it was.
grep -v '^Norvik=' "$out/first-ide.reg" | sed -n '/^\[.*\\Palette\]/,/^\[/p' >"$out/first-palette.txt"
sed -n '/^\[.*\\Palette\]/,/^\[/p' "$out/ide-hkcu.before" >"$out/before-palette.txt"
expect_same "the other palette pages" "$out/before-palette.txt" "$out/first-palette.txt"
expect_eq "Search Path" "$(value_of "$out/first-ide.reg" "$ide\\Library" 'Search Path')" \
  '$(DELPHI)\Lib;$(DELPHI)\Bin;$(DELPHI)\Imports;$(DELPHI)\Projects\Bpl;C:\Components\Norvik\Units'
expect_eq "Browsing Path" "$(value_of "$out/first-ide.reg" "$ide\\Library" 'Browsing Path')" \
  '$(DELPHI)\source\vcl;$(DELPHI)\source\rtl\Common;C:\Components\Norvik\Source'
tr -d '\r' <"$d7/Help/d7.ohl" >"$out/first-d7.ohl"
tr -d '\r' <"$d7/Help/d7.ohi" >"$out/first-d7.ohi"
expect_eq "d7.ohl" "$(sed -n '/^; Third-Party Help/,$p' "$out/first-d7.ohl" | grep -c Pelmora)" 1
expect_contains "$out/first-d7.ohl" ':Link Pelmora.hlp' d7.ohl
expect_contains "$out/first-d7.ohi" 'Pelmora.hlp' d7.ohi

reg_dump HKLM "$uninstall" >"$out/first-uninstall.reg"
expect_eq "UninstallString" "$(value_of "$out/first-uninstall.reg" "$uninstall\\Norvik for Delphi 7" UninstallString)" \
  '"C:\Norvik 4.2\Setup.exe" /Remove'
expect_eq "DisplayName" "$(value_of "$out/first-uninstall.reg" "$uninstall\\Norvik for Delphi 7" DisplayName)" \
  'Norvik for Delphi 7'
# The entry lies in the 32-bit view, where the Control Panel looks for the entries of 32-bit
# programs, as does the IDE's machine key that the program read.
reg64_has "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvik for Delphi 7" &&
  log "ok: entry in the 32-bit view" || fail "the entry is not in the 32-bit view"
reg64_has "HKLM\\$uninstall\\Norvik for Delphi 7" && fail "the entry is in the 64-bit view" ||
  log "ok: no entry in the 64-bit view"
reg64_has "HKLM\\Software\\Wow6432Node\\Borland\\Delphi\\7.0" && log "ok: IDE key in the 32-bit view" ||
  fail "the IDE's machine key is not in the 32-bit view"
# The add-on: its library, the remover in the Windows folder, its entry, its shortcut.
reg_dump HKCU 'Software\Calderix\Tavrel' >"$out/first-tavrel.reg"
expect_eq "add-on dll" "$(value_of "$out/first-tavrel.reg" 'Software\Calderix\Tavrel' dll)" \
  'C:\Program Files\Calderix\Tavrel\tvl.dll'
expect_file "$drive_c/Program Files/Calderix/Tavrel/tvl.dll"
expect_file "$drive_c/Program Files/Calderix/Tavrel/tvlnews.txt"
expect_file "$drive_c/windows/cxRemove.exe"
expect_contains "$out/first-uninstall.reg" 'cxRemove.exe' "the add-on's uninstall entry"
find "$drive_c/users" -name 'Tavrel Readme.lnk' | grep -q . && log "ok: shortcut" || fail "no start-menu shortcut"

# --- 2. Second installation with other choices ---------------------------------------------
say "-- second installation"
: >"$out/dialogs.txt"
# The user's own build of a unit, in the folder the units now go to: no installation's file.
mkdir -p "$drive_c/Components/Norvik/Lib"
printf 'the user'"'"'s own build\r\n' >"$drive_c/Components/Norvik/Lib/PelmoraGrid.dcu"
cp "$drive_c/Components/Norvik/Lib/PelmoraGrid.dcu" "$out/users-own.dcu"
start_program "$medium" Setup.exe
answer_licence "I Agree" second
shot_window second-page "$title"
drive page "$title" >"$out/second-page.txt"
# The page shows what the first installation saved.
expect_contains "$out/second-page.txt" 'combo|Unit & Libraries (dcu, obj, dfm)|C:\Components\Norvik\Units|1|' "restored page"
expect_contains "$out/second-page.txt" 'combo|Documentation (PDF)|C:\Components\Norvik\Doc|1|' "restored page"
expect_contains "$out/second-page.txt" 'combo|Component palette page|Norvik|1|' "restored page"
drive check "$title" "Demo projects" 0 || fail "unchecking the demos"
drive type "$title" "Unit & Libraries (dcu, obj, dfm)" 'C:\Components\Norvik\Lib' >>"$out/run.log" || fail "typing the units folder"
drive type "$title" "Component palette page" 'Norvik Extra' >>"$out/run.log" || fail "typing the palette page"
shot_window second-chosen "$title"
drive click "$title" Install >>"$out/run.log" || fail "no Install button"
expect_eq "second run ends on" "$(work_dialogs "$title" second)" finish
# The add-on is as new as the shipped one: no offer.
expect_eq "second run's message boxes" "$(cat "$out/dialogs.txt")" ""
drive finish "$title" | tr -d '\r' >"$out/second-finish.txt"
expect_contains "$out/second-finish.txt" 'All files copied successfully' "second finish page"
# It went to the recycle bin before the new copy took its place, and the page says so.
expect_contains "$out/second-finish.txt" \
  'A file that was there before was moved to the recycle bin: C:\Components\Norvik\Lib\PelmoraGrid.dcu' \
  "second finish page"
expect_lacks "$out/second-finish.txt" 'Some old files' "second finish page"
trash="$HOME/.local/share/Trash/files"
expect_file "$trash/PelmoraGrid.dcu"
if [ -f "$trash/PelmoraGrid.dcu" ]; then
  expect_same "the recycled file is the user's own" "$out/users-own.dcu" "$trash/PelmoraGrid.dcu"
fi
expect_lacks "$out/second-finish.txt" 'Tavrel' "second finish page"
drive click "$title" Close >>"$out/run.log"
wait_program

files_of 'C:\Components\Norvik' >"$out/second-components.txt"
expect_lacks "$out/second-components.txt" 'Units' "C:\\Components\\Norvik after the second installation"
expect_lacks "$out/second-components.txt" 'Demos' "C:\\Components\\Norvik after the second installation"
expect_contains "$out/second-components.txt" 'Lib\PelmoraGrid.dcu|00:00:00|A' "C:\\Components\\Norvik"
reg_dump HKCU "$ide" >"$out/second-ide.reg"
expect_eq "Search Path" "$(value_of "$out/second-ide.reg" "$ide\\Library" 'Search Path')" \
  '$(DELPHI)\Lib;$(DELPHI)\Bin;$(DELPHI)\Imports;$(DELPHI)\Projects\Bpl;C:\Components\Norvik\Lib'
expect_eq "new palette page" "$(value_of "$out/second-ide.reg" "$ide\\Palette" 'Norvik Extra')" \
  'Pelmora.TPelmoraGrid;PelmoraNavigator.TPelmoraNavigator;PelmoraData.TPelmoraDataSet;'
expect_eq "old palette page" "$(value_of "$out/second-ide.reg" "$ide\\Palette" Norvik)" ''
expect_eq "Known Packages" "$(grep -c 'dclPelmoraD7' "$out/second-ide.reg")" 1
tr -d '\r' <"$d7/Help/d7.ohl" >"$out/second-d7.ohl"
expect_eq "help lines" "$(grep -c Pelmora "$out/second-d7.ohl")" 1
reg_dump HKCU "$product" >"$out/second-product.reg"
expect_eq "SetupDemo" "$(value_of "$out/second-product.reg" "$choices" SetupDemo)" 'dword:0'
expect_eq "SetupPalette" "$(value_of "$out/second-product.reg" "$choices" SetupPalette)" 'Norvik Extra'
expect_eq "SearchPath" "$(value_of "$out/second-product.reg" "$log_key" SearchPath)" 'C:\Components\Norvik\Lib'

# --- 3. An edited source, then removal from the Add/Remove Programs entry ------------------
say "-- removal"
: >"$out/dialogs.txt"
sleep 1
printf '\r\n// tuned by the user\r\n' >>"$drive_c/Components/Norvik/Source/PelmoraGrid.pas"
cp "$drive_c/Components/Norvik/Source/PelmoraGrid.pas" "$out/edited.pas"
printf '\r\n// a declaration of the user'"'"'s\r\n' >>"$d7/include/vcl/PelmoraGrid.hpp"
cp "$d7/include/vcl/PelmoraGrid.hpp" "$out/edited.hpp"
# As Windows does: the stored command line, started with CreateProcess.
: >"$out/uninstall-command.txt"
winrun_background "$out/uninstall-command.txt" "$bin/PrefixProbe.exe" uninstall "Norvik for Delphi 7"
program=$!
expect_eq "removal ends" "$(work_dialogs "$title" removal)" gone
wait_program
expect_eq "the command run" "$(tr -d '\r' <"$out/uninstall-command.txt")" '"C:\Norvik 4.2\Setup.exe" /Remove'
printf '%s\n' 'Confirm|Remove all Delphi 7 Norvik components  and delete all files?|Yes' \
  'Info|Norvik is removed|OK' >"$out/removal-dialogs.expected"
expect_same "removal's message boxes" "$out/removal-dialogs.expected" "$out/dialogs.txt"

expect_file "$trash/PelmoraGrid.pas"
if [ -f "$trash/PelmoraGrid.pas" ]; then
  expect_same "the recycled file is the edited one" "$out/edited.pas" "$trash/PelmoraGrid.pas"
fi
# An edited C++ header is the user's work as much as a unit's source.
expect_file "$trash/PelmoraGrid.hpp"
if [ -f "$trash/PelmoraGrid.hpp" ]; then
  expect_same "the recycled header is the edited one" "$out/edited.hpp" "$trash/PelmoraGrid.hpp"
fi
# The user's own unit from the second installation, and the two edited files.
expect_eq "files in the recycle bin" "$(ls "$trash" 2>/dev/null | wc -l)" 3
files_of 'C:\Components' >"$out/removed-components.txt"
# Only the parent that the first installation made on the way, never logged, stays, and the
# user's own Lib folder, which was there before the second installation.
expect_eq "what is left of C:\\Components" "$(cat "$out/removed-components.txt")" "Norvik\\Lib|-|D
Norvik|-|D"
files_of "$delphi" >"$out/removed-delphi.txt"
expect_lacks "$out/removed-delphi.txt" 'Pelmora' "the Delphi folder"
expect_file "$d7/Projects/Bpl"
# The IDE's keys as before the first installation; the page that the second installation made
# stays as an empty page, as the IDE itself keeps an emptied page.
reg_dump HKCU "$ide" | grep -v '^Norvik Extra=$' | grep -v '^Norvik=$' >"$out/ide-hkcu.after"
reg_dump HKLM "$ide" >"$out/ide-hklm.after"
expect_same "the IDE's keys below HKCU" "$out/ide-hkcu.before" "$out/ide-hkcu.after"
expect_same "the IDE's keys below HKLM" "$out/ide-hklm.before" "$out/ide-hklm.after"
tr -d '\r' <"$out/d7.ohl.before" >"$out/d7.ohl.expected"
tr -d '\r' <"$d7/Help/d7.ohl" >"$out/d7.ohl.after"
expect_same "d7.ohl" "$out/d7.ohl.expected" "$out/d7.ohl.after"
tr -d '\r' <"$out/d7.ohi.before" >"$out/d7.ohi.expected"
tr -d '\r' <"$d7/Help/d7.ohi" >"$out/d7.ohi.after"
expect_same "d7.ohi" "$out/d7.ohi.expected" "$out/d7.ohi.after"
reg_dump HKCU "$product" >"$out/removed-product.reg"
expect_eq "the log" "$(sed -n "/^\\[.*Delphi7\\\\Log\\]/,/^\\[/p" "$out/removed-product.reg" | grep -vc '^\[')" 0
expect_eq "InstalledHelpPath" "$(value_of "$out/removed-product.reg" "$choices" InstalledHelpPath)" ''
expect_eq "saved choices kept" "$(value_of "$out/removed-product.reg" "$choices" SetupPalette)" 'Norvik Extra'
reg_dump HKLM "$uninstall" >"$out/removed-uninstall.reg"
reg_dump HKCU "$uninstall" >>"$out/removed-uninstall.reg"
expect_lacks "$out/removed-uninstall.reg" 'Norvik for Delphi 7' "the Add/Remove Programs list"
# The medium is never touched.
expect_file "$medium/Source/PelmoraGrid.pas"

# --- 4. A [DELETE] section that names the IDE's own files -----------------------------------
say "-- [DELETE] naming the IDE's files"
make_medium "Norvik 4.3" "Delphi 7"
title=$(page_title "$medium")
sed -i 's/^\[DELETE\]\(\r\{0,1\}\)$/[DELETE]\1\nFILE=Grid*.dcu\1\nHELP=vcl7.hlp\1/' "$medium/Setup.ini"
expect_contains "$medium/Setup.ini" 'FILE=Grid*.dcu' "the medium's [DELETE] section"
printf 'the IDE grid\r\n' >"$d7/Lib/Grids.dcu"
printf 'the IDE data grid\r\n' >"$d7/Lib/DBGrids.dcu"
printf 'the IDE VCL help\r\n' >"$d7/Help/vcl7.hlp"
printf ':Base vcl7.hlp\r\n' >"$d7/Help/vcl7.cnt"
for f in Lib/Grids.dcu Help/vcl7.hlp Help/vcl7.cnt; do cp "$d7/$f" "$out/ide-$(basename "$f")"; done
install_with_defaults "$medium" Setup.exe obsolete
expect_contains "$out/obsolete-finish.txt" 'All files copied successfully' "the finish page"
# Recycled, never deleted for good, and each one named.
for f in 'Lib\Grids.dcu' 'Help\vcl7.hlp' 'Help\vcl7.cnt'; do
  name=${f#*\\}
  expect_no_file "$d7/$(printf '%s' "$f" | tr '\\' /)"
  expect_file "$trash/$name"
  [ -f "$trash/$name" ] && expect_same "the recycled $name" "$out/ide-$name" "$trash/$name"
  expect_contains "$out/obsolete-finish.txt" "Removed by the [DELETE] section (in the recycle bin): $delphi\\$f" \
    "the finish page"
done
# A mask matches whole names: DBGrids.dcu is not Grid*.dcu.
expect_file "$d7/Lib/DBGrids.dcu"
expect_eq "files in the recycle bin" "$(ls "$trash" 2>/dev/null | wc -l)" 6

e2e_end
