#!/bin/sh
# The full edition into Delphi 3, Delphi 5, C++Builder 6 and BDS 2006, each installed with the
# proposed choices and removed again from its Add/Remove Programs entry.
# Usage: other-ides.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin other-ides
ANSWER_ADDON=No
for ide in Delphi3 Delphi5 BCB6 BDS2006; do simulate_ide $ide; done

# Delphi 3: "SearchPath" with absolute folders, no browsing path, classes without unit, .cfg
# and .cnt help with the .gid deleted.
check_delphi3() {
  d3='C:\Program Files\Borland\Delphi 3'
  expect_contains "$out/delphi3-page.txt" "combo|Packages|$d3\\\\Norvik|1|" "Delphi 3 page"
  expect_eq "SearchPath" "$(value_of "$out/delphi3-hkcu.installed" "$key\\Library" SearchPath)" \
    "$d3\\Lib;$d3\\Bin;$d3\\\\Norvik"
  expect_lacks "$out/delphi3-hkcu.installed" 'Browsing Path' "Delphi 3 library key"
  expect_eq "palette" "$(value_of "$out/delphi3-hkcu.installed" "$key\\Palette" Norvik)" \
    'TPelmoraGrid;TPelmoraNavigator;TPelmoraDataSet;'
  expect_contains "$out/delphi3-help.installed" ':LINK Pelmora.hlp' "Delphi3.cfg"
  expect_contains "$out/delphi3-help.installed" ':INDEX Norvik=Pelmora.hlp' "Delphi3.cnt"
  expect_lacks "$out/delphi3-help.installed" 'Delphi3.gid' "the help folder"
}
# Delphi 5: every category but include and help files into one folder of "$(DELPHI)", which the
# first category makes and the others share; its .ohl help file. The log lists the folder once
# for each category (13 folders with the medium's subfolders), and only the IDE's own include\vcl
# and Help folders as there before.
check_delphi5() {
  expect_eq "Search Path" "$(value_of "$out/delphi5-hkcu.installed" "$key\\Library" 'Search Path')" \
    '$(DELPHI)\Lib;$(DELPHI)\Bin;$(DELPHI)\Imports;$(DELPHI)\Norvik'
  expect_contains "$out/delphi5-help.installed" ':Link Pelmora.hlp' "Delphi5.ohl"
  log_key='Software\Calderix\Norvik\Install\Delphi5\Log'
  expect_eq "DirCount" "$(value_of "$out/delphi5-product.installed" "$log_key" DirCount)" "dword:13"
  expect_eq "ExistingDirCount" "$(value_of "$out/delphi5-product.installed" "$log_key" ExistingDirCount)" "dword:2"
}
# C++Builder 6: "$(BCB)" paths, units into lib\obj, bcb6 help files with the .gid deleted.
check_bcb6() {
  expect_contains "$out/bcb6-page.txt" 'combo|Unit & Libraries (dcu, obj, dfm)|$(BCB)\lib\obj|1|' "BCB 6 page"
  expect_eq "Search Path" "$(value_of "$out/bcb6-hkcu.installed" "$key\\Library" 'Search Path')" \
    '$(BCB)\Lib;$(BCB)\Bin;$(BCB)\Imports;$(BCB)\Projects\Bpl;$(BCB)\lib\obj'
  expect_eq "Known Packages" "$(value_of "$out/bcb6-hkcu.installed" "$key\\Known Packages" '$(BCB)\Projects\Bpl\dclPelmoraD7.bpl')" \
    'Norvik Pelmora Components'
  expect_contains "$out/bcb6-help.installed" ':Link Pelmora.hlp' "bcb6.ohl"
  expect_lacks "$out/bcb6-help.installed" 'bcb6.gid' "the help folder"
}
# BDS 2006: the palette fixed to "Data Access", "$(BDS)" paths, the help configuration untouched.
check_bds2006() {
  expect_contains "$out/bds2006-page.txt" 'combo|Component palette page|Data Access|0|' "BDS 2006 page"
  expect_contains "$out/bds2006-page.txt" 'combo|Source files (pas, dfm)|$(BDS)\Norvik|1|' "BDS 2006 page"
  expect_eq "Data Access" "$(value_of "$out/bds2006-hkcu.installed" "$key\\Palette" 'Data Access')" \
    'TDataSource;TClientDataSet;TDataSetProvider;Pelmora.TPelmoraGrid;PelmoraNavigator.TPelmoraNavigator;PelmoraData.TPelmoraDataSet;'
  expect_eq "Search Path" "$(value_of "$out/bds2006-hkcu.installed" "$key\\Library" 'Search Path')" \
    '$(BDS)\lib;$(BDS)\Imports;$(BDS)\Lib\Indy9;$(BDS)\Norvik'
  expect_same "BDS help folder untouched" "$out/bds2006-help.before" "$out/bds2006-help.installed"
}

# name language key root-folder
for row in "delphi3|Delphi 3|Software\\Borland\\Delphi\\3.0|Borland/Delphi 3" \
  "delphi5|Delphi 5|Software\\Borland\\Delphi\\5.0|Borland/Delphi5" \
  "bcb6|BCB 6|Software\\Borland\\BCB\\6.0|Borland/CBuilder6" \
  "bds2006|BDS 2006|Software\\Borland\\BDS\\4.0|Borland/BDS/4.0"; do
  name=${row%%|*}; rest=${row#*|}
  language=${rest%%|*}; rest=${rest#*|}
  key=${rest%%|*}; folder=${rest#*|}
  root="$drive_c/Program Files/$folder"
  say "-- $language"
  make_medium "Norvik $name" "$language"
  title=$(page_title "$medium")
  reg_dump HKCU "$key" >"$out/$name-hkcu.before"
  reg_dump HKLM "$key" >"$out/$name-hklm.before"
  (cd "$root" && find Help -type f | sort | while read -r f; do echo "$f"; tr -d '\r' <"$f"; done) >"$out/$name-help.before"
  # The IDE's folders and files but the help system's index files, which it makes again.
  (cd "$root" && find . ! -name '*.gid' | sort) >"$out/$name-tree.before"
  # The removal leaves the help configuration as it was; the .gid index files that the installation
  # deleted are made again by the help system.
  (cd "$root" && find Help -type f ! -name '*.gid' | sort | while read -r f; do echo "$f"; tr -d '\r' <"$f"; done) \
    >"$out/$name-help.before-nogid"
  install_with_defaults "$medium" Setup.exe "$name"
  reg_dump HKCU "$key" >"$out/$name-hkcu.installed"
  reg_dump HKCU 'Software\Calderix\Norvik\Install' >"$out/$name-product.installed"
  (cd "$root" && find Help -type f | sort | while read -r f; do echo "$f"; tr -d '\r' <"$f"; done) >"$out/$name-help.installed"
  expect_contains "$out/$name-finish.txt" 'All files copied successfully' "$language finish page"
  expect_contains "$out/$name-finish.txt" 'Package dclPelmoraD7.bpl Installed' "$language finish page"
  expect_contains "$out/$name-finish.txt" "Restart $language if it was running" "$language finish page"
  check_$name
  remove_with_entry "Norvik for $language" "$name-removal"
  expect_contains "$out/$name-removal-dialogs.txt" 'Info|Norvik is removed|OK' "$language removal"
  # An emptied palette page stays, and a rewritten page loses its trailing ";", which the IDE
  # reads the same; everything else is as before.
  reg_dump HKCU "$key" | grep -v '^[^=]*=$' | sed 's/;$//' >"$out/$name-hkcu.after"
  sed -i 's/;$//' "$out/$name-hkcu.before"
  reg_dump HKLM "$key" >"$out/$name-hklm.after"
  (cd "$root" && find Help -type f | sort | while read -r f; do echo "$f"; tr -d '\r' <"$f"; done) >"$out/$name-help.after"
  expect_same "$language: the IDE's keys below HKCU after the removal" "$out/$name-hkcu.before" "$out/$name-hkcu.after"
  expect_same "$language: the IDE's keys below HKLM after the removal" "$out/$name-hklm.before" "$out/$name-hklm.after"
  expect_same "$language: the help files after the removal" "$out/$name-help.before-nogid" "$out/$name-help.after"
  (cd "$root" && find . ! -name '*.gid' | sort) >"$out/$name-tree.after"
  expect_same "$language: the IDE's folders after the removal" "$out/$name-tree.before" "$out/$name-tree.after"
  reg_dump HKCU 'Software\Microsoft\Windows\CurrentVersion\Uninstall' >"$out/$name-entries.after"
  reg_dump HKLM 'Software\Microsoft\Windows\CurrentVersion\Uninstall' >>"$out/$name-entries.after"
  expect_lacks "$out/$name-entries.after" "Norvik for $language" "the Add/Remove Programs list"
done
e2e_end
