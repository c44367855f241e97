#!/bin/sh
# The full edition into two releases from 2009 on, from one medium whose packages and units are
# built for Win32 and Win64, in one prefix: each installed through the window with the proposed
# choices and removed through the Add/Remove Programs entry, the IDE's keys byte for byte as
# before but for the flag that makes the IDE read its paths again.
# - Delphi 12 with the 64-bit IDE: each platform's build in its own place, and both IDEs know
#   their package.
# - Delphi 13 without the 64-bit IDE: the Win64 design package copied but not registered (no
#   Known Packages x64 is made, and the finish page says so). The user's Win32 search path and
#   C++ include path name a folder that the ANSI code page cannot spell, as REG_EXPAND_SZ: both
#   keep every character and their kind.
# Usage: platforms.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin platforms
ANSWER_ADDON=No
simulate_ide Delphi12x64
simulate_ide Delphi13Only32
make_platform_medium "Norvik platforms" "Delphi 12"
title=$(page_title "$medium")

say "-- Delphi 12 with the 64-bit IDE"
key='Software\Embarcadero\BDS\23.0'
language='Delphi 12'
# The shared documents of the release, with the package output folders its installer makes.
common="$drive_c/users/Public/Documents/Embarcadero/Studio/23.0"
common_win='C:\users\Public\Documents\Embarcadero\Studio\23.0'
for dir in Bpl Bpl/Win64 Dcp Dcp/Win64; do mkdir -p "$common/$dir"; done

reg_dump HKCU "$key" >"$out/delphi12-hkcu.before"
reg_dump HKLM "$key" >"$out/delphi12-hklm.before"
install_with_defaults "$medium" Setup.exe delphi12
reg_dump HKCU "$key" >"$out/delphi12-hkcu.installed"

# The folder the page proposed for the units, as Windows and the IDE's path name it.
units=$(awk -F'|' '$1 == "combo" && $2 ~ /^Unit/ { print $3; exit }' "$out/delphi12-page.txt")
say "units folder: $units"
# The root macro stands for the IDE's folder below C:\Program Files.
units_here=$(printf '%s' "$units" | sed -e 's/^\$(BDS)/\/Program Files\/Embarcadero\/Studio\/23.0/' -e 's/^[Cc]://' -e 's/\\/\//g')
case "$units_here" in
/*) ;;
*) fail "the proposed units folder is not on drive C: [$units]" ;;
esac

expect_contains "$out/delphi12-finish.txt" 'All files copied successfully' "finish page"
expect_contains "$out/delphi12-finish.txt" 'Package dclPelmoraD7.bpl Installed' "finish page"
expect_contains "$out/delphi12-finish.txt" 'Package dclPelmoraD7.bpl Installed in the 64-bit IDE' "finish page"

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
  before=$(value_of "$out/delphi12-hkcu.before" "$key\\Library\\$platform" 'Search Path')
  expect_eq "$platform Search Path" "$(value_of "$out/delphi12-hkcu.installed" "$key\\Library\\$platform" 'Search Path')" \
    "$before;$units\\$platform"
done
expect_eq "Linux64 Search Path" "$(value_of "$out/delphi12-hkcu.installed" "$key\\Library\\Linux64" 'Search Path')" \
  "$(value_of "$out/delphi12-hkcu.before" "$key\\Library\\Linux64" 'Search Path')"
expect_eq "Known Packages" \
  "$(value_of "$out/delphi12-hkcu.installed" "$key\\Known Packages" "$common_win\\Bpl\\dclPelmoraD7.bpl")" \
  'Norvik Pelmora Components'
expect_eq "Known Packages x64" \
  "$(value_of "$out/delphi12-hkcu.installed" "$key\\Known Packages x64" "$common_win\\Bpl\\Win64\\dclPelmoraD7.bpl")" \
  'Norvik Pelmora Components'

expect_eq "the IDE told to read its paths again" "$(value_of "$out/delphi12-hkcu.installed" "$key\\Globals" ForceEnvOptionsUpdate)" 1

remove_with_entry "Norvik for $language" delphi12-removal
expect_contains "$out/delphi12-removal-dialogs.txt" 'Info|Norvik is removed|OK' "removal"
reg_dump HKCU "$key" >"$out/delphi12-hkcu.after"
reg_dump HKLM "$key" >"$out/delphi12-hklm.after"
# The removal took paths out: the IDE is told again to read them, and the flag stays set.
expect_eq "the IDE told again after the removal" "$(value_of "$out/delphi12-hkcu.after" "$key\\Globals" ForceEnvOptionsUpdate)" 1
without_paths_flag "$out/delphi12-hkcu.after" >"$out/delphi12-hkcu.after.compared"
expect_same "the IDE's keys below HKCU after the removal" "$out/delphi12-hkcu.before" "$out/delphi12-hkcu.after.compared"
expect_same "the IDE's keys below HKLM after the removal" "$out/delphi12-hklm.before" "$out/delphi12-hklm.after"
for f in Bpl/dclPelmoraD7.bpl Bpl/Win64/dclPelmoraD7.bpl Bpl/Win64/PelmoraD7.bpl Dcp/Win64/PelmoraD7.dcp; do
  expect_no_file "$common/$f"
done
expect_no_file "$drive_c$units_here/Win64"
expect_file "$common/Bpl/Win64"

say "-- Delphi 13 without the 64-bit IDE"
key='Software\Embarcadero\BDS\37.0'
language='Delphi 13'
common="$drive_c/users/Public/Documents/Embarcadero/Studio/37.0"
common_win='C:\users\Public\Documents\Embarcadero\Studio\37.0'
for dir in Bpl Bpl/Win64 Dcp Dcp/Win64; do mkdir -p "$common/$dir"; done
set_medium_language "$language"

# ";C:\Users\<L with stroke>ukasz\Lib" in UTF-16, as hex bytes.
user_entry=$(printf ';C:\\Users\\\305\201ukasz\\Lib' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n')
# The "TYPE:HEX" of one value in a state listing of the probe.
value_state() { # LISTING KEY NAME
  E2E_LINE="value [HKEY_CURRENT_USER\\$2] $3|" awk '
    BEGIN { line = ENVIRON["E2E_LINE"] }
    index($0, line) == 1 { print substr($0, length(line) + 1); exit }' "$1"
}
path_states() { probe state "HKCU:$key\\Library" "HKCU:$key\\C++\\Paths"; }
path_states >"$out/delphi13-paths.fresh"
for place in 'Library\Win32|Search Path' 'C++\Paths\Win32|IncludePath'; do
  k="$key\\${place%%|*}" n=${place#*|}
  fresh=$(value_state "$out/delphi13-paths.fresh" "$k" "$n")
  [ -n "$fresh" ] || fail "no $n in $k"
  hex=${fresh#*:}
  winrun "$bin/PrefixProbe.exe" set "HKCU:$k" "$n" 2 "${hex%0000}${user_entry}0000" >>"$out/run.log" ||
    fail "$n could not be given the user's entry"
done
path_states >"$out/delphi13-paths.before"

reg_dump HKCU "$key" >"$out/delphi13-hkcu.before"
reg_dump HKLM "$key" >"$out/delphi13-hklm.before"
install_with_defaults "$medium" Setup.exe delphi13
reg_dump HKCU "$key" >"$out/delphi13-hkcu.installed"

# The page: no palette page to choose, and it says why.
expect_contains "$out/delphi13-page.txt" 'combo|Component palette page|Set by the package itself|0|' "the page"

finish="$out/delphi13-finish.txt"
expect_contains "$finish" 'All files copied successfully' "finish page"
expect_contains "$finish" 'Package dclPelmoraD7.bpl Installed' "finish page"
expect_contains "$finish" \
  'The Win64 build of dclPelmoraD7.bpl was copied but not registered: Delphi 13 Florence has no 64-bit IDE installed' \
  "finish page"
expect_lacks "$finish" 'Installed in the 64-bit IDE' "finish page"
expect_contains "$finish" 'Helpfile Pelmora.hlp is not registered: Delphi 13 Florence cannot list it among its help files; open ' \
  "finish page"

# Both builds are there; only the 32-bit IDE's list names one, and the 64-bit IDE's list is not made.
for platform in Win32 Win64; do
  sub=""
  [ "$platform" = Win64 ] && sub=/Win64
  expect_contains "$common/Bpl$sub/dclPelmoraD7.bpl" "$platform build"
done
expect_eq "Known Packages" \
  "$(value_of "$out/delphi13-hkcu.installed" "$key\\Known Packages" "$common_win\\Bpl\\dclPelmoraD7.bpl")" \
  'Norvik Pelmora Components'
expect_lacks "$out/delphi13-hkcu.installed" "[$key\\Known Packages x64]" "the IDE's keys"
expect_lacks "$out/delphi13-hkcu.installed" "\\Win64\\dclPelmoraD7.bpl=" "the IDE's keys"
expect_eq "the IDE told to read its paths again" "$(value_of "$out/delphi13-hkcu.installed" "$key\\Globals" ForceEnvOptionsUpdate)" 1
# Packages went to the IDE's own folder: nothing on its PATH.
expect_eq "PATH override" "$(value_of "$out/delphi13-hkcu.installed" "$key\\Environment Variables" PATH)" ""
# The C++ include path of Win32 names the include folder the page proposed.
include=$(awk -F'|' '$1 == "combo" && $2 ~ /^Include/ { print $3; exit }' "$out/delphi13-page.txt")
expect_eq "Win32 IncludePath" "$(value_of "$out/delphi13-hkcu.installed" "$key\\C++\\Paths\\Win32" IncludePath)" \
  "$(value_of "$out/delphi13-hkcu.before" "$key\\C++\\Paths\\Win32" IncludePath);$include"

# Our entries went after the user's, which kept every character, and the values their kind.
path_states >"$out/delphi13-paths.installed"
for place in 'Library\Win32|Search Path' 'C++\Paths\Win32|IncludePath'; do
  k="$key\\${place%%|*}" n=${place#*|}
  before=$(value_state "$out/delphi13-paths.before" "$k" "$n")
  installed=$(value_state "$out/delphi13-paths.installed" "$k" "$n")
  case "$before" in
  2:*"${user_entry}0000") ;;
  *) fail "$n was not made REG_EXPAND_SZ with the user's entry: [$before]" ;;
  esac
  case "$installed" in
  "${before%0000}"?*) log "ok: $n keeps the user's entries and its kind" ;;
  *) fail "$n after the installation: got [$installed], expected [${before%0000}...]" ;;
  esac
done

remove_with_entry "Norvik for $language" delphi13-removal
expect_contains "$out/delphi13-removal-dialogs.txt" 'Info|Norvik is removed|OK' "removal"
reg_dump HKCU "$key" >"$out/delphi13-hkcu.after"
reg_dump HKLM "$key" >"$out/delphi13-hklm.after"
expect_eq "the IDE told again after the removal" "$(value_of "$out/delphi13-hkcu.after" "$key\\Globals" ForceEnvOptionsUpdate)" 1
without_paths_flag "$out/delphi13-hkcu.after" >"$out/delphi13-hkcu.after.compared"
expect_same "the IDE's keys below HKCU after the removal" "$out/delphi13-hkcu.before" "$out/delphi13-hkcu.after.compared"
expect_same "the IDE's keys below HKLM after the removal" "$out/delphi13-hklm.before" "$out/delphi13-hklm.after"
path_states >"$out/delphi13-paths.after"
expect_same "the IDE's paths after the removal, byte for byte and with their kinds" "$out/delphi13-paths.before" "$out/delphi13-paths.after"
for f in Bpl/dclPelmoraD7.bpl Bpl/Win64/dclPelmoraD7.bpl Bpl/Win64/PelmoraD7.bpl Dcp/Win64/PelmoraD7.dcp; do
  expect_no_file "$common/$f"
done
expect_file "$common/Bpl/Win64"
e2e_end
