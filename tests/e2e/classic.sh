#!/bin/sh
# The classic edition, SetupClassic.exe, into Delphi 7 and Delphi 2005 (a BDS release that it
# knows by its version number): installed with the proposed choices, removed from the entry.
# Usage: classic.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin classic
simulate_ide Delphi7
simulate_ide Delphi2005
product='Software\Calderix\Norvik\Install'
uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'

# name language key section
for row in "delphi7|Delphi 7|Software\\Borland\\Delphi\\7.0|Delphi7" \
  "delphi2005|Delphi 2005|Software\\Borland\\BDS\\3.0|Delphi2005"; do
  name=${row%%|*}; rest=${row#*|}
  language=${rest%%|*}; rest=${rest#*|}
  key=${rest%%|*}; section=${rest#*|}
  say "-- $language"
  make_medium "Norvik $name" "$language"
  title=$(page_title "$medium")
  reg_dump HKCU "$key" | sed 's/;$//' >"$out/$name-hkcu.before"
  install_with_defaults "$medium" SetupClassic.exe "$name"
  expect_contains "$out/$name-page.txt" 'check|Include files (hpp)|1|1' "$language page"
  expect_contains "$out/$name-finish.txt" "Installing Norvik for $language" "$language finish page"
  expect_contains "$out/$name-finish.txt" 'All files copied successfully' "$language finish page"
  reg_dump HKCU "$key" >"$out/$name-hkcu.installed"
  reg_dump HKCU "$product" >"$out/$name-product.installed"
  reg_dump HKLM "$uninstall" >"$out/$name-entries.installed"
  expect_eq "SourceDir" "$(value_of "$out/$name-product.installed" "$product\\$section\\Log" SourceDir)" \
    "C:\\Norvik $name\\"
  expect_eq "UninstallString" "$(value_of "$out/$name-entries.installed" "$uninstall\\Norvik for $language" UninstallString)" \
    "\"C:\\Norvik $name\\SetupClassic.exe\" /Remove"
  expect_lacks "$out/$name-entries.installed" 'DisplayVersion' "the classic entry"
  if [ "$name" = delphi2005 ]; then
    expect_contains "$out/$name-page.txt" 'combo|Component palette page|Data Access|0|' "Delphi 2005 page"
    expect_contains "$out/$name-page.txt" 'combo|Source files (pas, dfm)|$(BDS)\Norvik|1|' "Delphi 2005 page"
    expect_contains "$out/$name-hkcu.installed" 'Data Access=TDataSource;TClientDataSet;TDataSetProvider;Pelmora.TPelmoraGrid;' \
      "Delphi 2005 palette"
    expect_contains "$out/$name-hkcu.installed" 'Search Path=$(BDS)\lib;$(BDS)\Imports;$(BDS)\Lib\Indy9;$(BDS)\Norvik' \
      "Delphi 2005 library"
  else
    expect_contains "$out/$name-hkcu.installed" 'Norvik=Pelmora.TPelmoraGrid;' "Delphi 7 palette"
    expect_contains "$out/$name-hkcu.installed" '$(DELPHI)\Projects\Bpl\dclPelmoraD7.bpl=Norvik Pelmora Components' \
      "Delphi 7 Known Packages"
  fi
  remove_with_entry "Norvik for $language" "$name-removal"
  expect_contains "$out/$name-removal-dialogs.txt" 'Info|Norvik is removed|OK' "$language removal"
  reg_dump HKCU "$key" | grep -v '^[^=]*=$' | sed 's/;$//' >"$out/$name-hkcu.after"
  expect_same "$language: the IDE's keys after the removal" "$out/$name-hkcu.before" "$out/$name-hkcu.after"
  reg_dump HKLM "$uninstall" >"$out/$name-entries.after"
  expect_lacks "$out/$name-entries.after" "Norvik for $language" "the Add/Remove Programs list"
done
e2e_end
