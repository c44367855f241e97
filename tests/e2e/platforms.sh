#!/bin/sh
# The full edition into Delphi 12 with the 64-bit IDE, from a medium whose packages and units are
# built for Win32 and Win64: installed through the window with the proposed choices, removed
# through the Add/Remove Programs entry, the IDE's keys byte for byte as before.
# Usage: platforms.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin platforms
ANSWER_ADDON=No
simulate_ide Delphi12x64
key='Software\Embarcadero\BDS\23.0'
language='Delphi 12'
# The shared documents of the release, with the package output folders its installer makes.
common="$drive_c/users/Public/Documents/Embarcadero/Studio/23.0"
common_win='C:\users\Public\Documents\Embarcadero\Studio\23.0'
for dir in Bpl Bpl/Win64 Dcp Dcp/Win64; do mkdir -p "$common/$dir"; done

make_platform_medium "Norvik platforms" "$language"
title=$(page_title "$medium")

reg_dump HKCU "$key" >"$out/hkcu.before"
reg_dump HKLM "$key" >"$out/hklm.before"
install_with_defaults "$medium" Setup.exe platforms
reg_dump HKCU "$key" >"$out/hkcu.installed"

# The folder the page proposed for the units, as Windows and the IDE's path name it.
units=$(awk -F'|' '$1 == "combo" && $2 ~ /^Unit/ { print $3; exit }' "$out/platforms-page.txt")
say "units folder: $units"
# The root macro stands for the IDE's folder below C:\Program Files.
units_here=$(printf '%s' "$units" | sed -e 's/^\$(BDS)/\/Program Files\/Embarcadero\/Studio\/23.0/' -e 's/^[Cc]://' -e 's/\\/\//g')
case "$units_here" in
/*) ;;
*) fail "the proposed units folder is not on drive C: [$units]" ;;
esac

expect_contains "$out/platforms-finish.txt" 'All files copied successfully' "finish page"
expect_contains "$out/platforms-finish.txt" 'Package dclPelmoraD7.bpl Installed' "finish page"
expect_contains "$out/platforms-finish.txt" 'Package dclPelmoraD7.bpl Installed in the 64-bit IDE' "finish page"

# Each platform's build in its own place.
for platform in Win32 Win64; do
  sub="" other=Win64
  [ "$platform" = Win64 ] && sub=/Win64 other=Win32
  for f in "$common/Bpl$sub/dclPelmoraD7.bpl" "$common/Bpl$sub/PelmoraD7.bpl" "$common/Dcp$sub/PelmoraD7.dcp" \
    "$drive_c$units_here/$platform/PelmoraGrid.dcu"; do
    expect_contains "$f" "$platform build"
    expect_lacks "$f" "$other build"
  done
done
expect_file "$drive_c$units_here/PelmoraGrid.dfm"

# Each platform's search path names its own folder; the 32-bit and the 64-bit IDE each know
# their package.
for platform in Win32 Win64; do
  before=$(value_of "$out/hkcu.before" "$key\\Library\\$platform" 'Search Path')
  expect_eq "$platform Search Path" "$(value_of "$out/hkcu.installed" "$key\\Library\\$platform" 'Search Path')" \
    "$before;$units\\$platform"
done
expect_eq "Linux64 Search Path" "$(value_of "$out/hkcu.installed" "$key\\Library\\Linux64" 'Search Path')" \
  "$(value_of "$out/hkcu.before" "$key\\Library\\Linux64" 'Search Path')"
expect_eq "Known Packages" \
  "$(value_of "$out/hkcu.installed" "$key\\Known Packages" "$common_win\\Bpl\\dclPelmoraD7.bpl")" \
  'Norvik Pelmora Components'
expect_eq "Known Packages x64" \
  "$(value_of "$out/hkcu.installed" "$key\\Known Packages x64" "$common_win\\Bpl\\Win64\\dclPelmoraD7.bpl")" \
  'Norvik Pelmora Components'

expect_eq "the IDE told to read its paths again" "$(value_of "$out/hkcu.installed" "$key\\Globals" ForceEnvOptionsUpdate)" 1

remove_with_entry "Norvik for $language" removal
expect_contains "$out/removal-dialogs.txt" 'Info|Norvik is removed|OK' "removal"
reg_dump HKCU "$key" >"$out/hkcu.after"
reg_dump HKLM "$key" >"$out/hklm.after"
# The removal took paths out: the IDE is told again to read them, and the flag stays set.
expect_eq "the IDE told again after the removal" "$(value_of "$out/hkcu.after" "$key\\Globals" ForceEnvOptionsUpdate)" 1
without_paths_flag "$out/hkcu.after" >"$out/hkcu.after.compared"
expect_same "the IDE's keys below HKCU after the removal" "$out/hkcu.before" "$out/hkcu.after.compared"
expect_same "the IDE's keys below HKLM after the removal" "$out/hklm.before" "$out/hklm.after"
for f in Bpl/dclPelmoraD7.bpl Bpl/Win64/dclPelmoraD7.bpl Bpl/Win64/PelmoraD7.bpl Dcp/Win64/PelmoraD7.dcp; do
  expect_no_file "$common/$f"
done
expect_no_file "$drive_c$units_here/Win64"
expect_file "$common/Bpl/Win64"
e2e_end
