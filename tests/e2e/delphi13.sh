#!/bin/sh
# The full edition into Delphi 13 without the 64-bit IDE, from a medium whose packages and units
# are built for Win32 and Win64: installed through the window with the proposed choices, the
# Win64 design package copied but not registered (no Known Packages x64 is made, and the finish
# page says so), then removed through the Add/Remove Programs entry, the IDE's keys byte for byte
# as before but for the flag that makes the IDE read its paths again. The user's Win32 search path
# and C++ include path name a folder that the ANSI code page cannot spell, as REG_EXPAND_SZ: both
# keep every character and their kind.
# Usage: delphi13.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin delphi13
ANSWER_ADDON=No
simulate_ide Delphi13Only32
key='Software\Embarcadero\BDS\37.0'
language='Delphi 13'
common="$drive_c/users/Public/Documents/Embarcadero/Studio/37.0"
common_win='C:\users\Public\Documents\Embarcadero\Studio\37.0'
for dir in Bpl Bpl/Win64 Dcp Dcp/Win64; do mkdir -p "$common/$dir"; done

make_platform_medium "Norvik 13" "$language"
title=$(page_title "$medium")

# ";C:\Users\<L with stroke>ukasz\Lib" in UTF-16, as hex bytes.
user_entry=$(printf ';C:\\Users\\\305\201ukasz\\Lib' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n')
# The "TYPE:HEX" of one value in a state listing of the probe.
value_state() { # LISTING KEY NAME
  E2E_LINE="value [HKEY_CURRENT_USER\\$2] $3|" awk '
    BEGIN { line = ENVIRON["E2E_LINE"] }
    index($0, line) == 1 { print substr($0, length(line) + 1); exit }' "$1"
}
path_states() { probe state "HKCU:$key\\Library" "HKCU:$key\\C++\\Paths"; }
path_states >"$out/paths.fresh"
for place in 'Library\Win32|Search Path' 'C++\Paths\Win32|IncludePath'; do
  k="$key\\${place%%|*}" n=${place#*|}
  fresh=$(value_state "$out/paths.fresh" "$k" "$n")
  [ -n "$fresh" ] || fail "no $n in $k"
  hex=${fresh#*:}
  winrun "$bin/PrefixProbe.exe" set "HKCU:$k" "$n" 2 "${hex%0000}${user_entry}0000" >>"$out/run.log" ||
    fail "$n could not be given the user's entry"
done
path_states >"$out/paths.before"

reg_dump HKCU "$key" >"$out/hkcu.before"
reg_dump HKLM "$key" >"$out/hklm.before"
install_with_defaults "$medium" Setup.exe delphi13
reg_dump HKCU "$key" >"$out/hkcu.installed"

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
  "$(value_of "$out/hkcu.installed" "$key\\Known Packages" "$common_win\\Bpl\\dclPelmoraD7.bpl")" \
  'Norvik Pelmora Components'
expect_lacks "$out/hkcu.installed" "[$key\\Known Packages x64]" "the IDE's keys"
expect_lacks "$out/hkcu.installed" "\\Win64\\dclPelmoraD7.bpl=" "the IDE's keys"
expect_eq "the IDE told to read its paths again" "$(value_of "$out/hkcu.installed" "$key\\Globals" ForceEnvOptionsUpdate)" 1
# Packages went to the IDE's own folder: nothing on its PATH.
expect_eq "PATH override" "$(value_of "$out/hkcu.installed" "$key\\Environment Variables" PATH)" ""
# The C++ include path of Win32 names the include folder the page proposed.
include=$(awk -F'|' '$1 == "combo" && $2 ~ /^Include/ { print $3; exit }' "$out/delphi13-page.txt")
expect_eq "Win32 IncludePath" "$(value_of "$out/hkcu.installed" "$key\\C++\\Paths\\Win32" IncludePath)" \
  "$(value_of "$out/hkcu.before" "$key\\C++\\Paths\\Win32" IncludePath);$include"

# Our entries went after the user's, which kept every character, and the values their kind.
path_states >"$out/paths.installed"
for place in 'Library\Win32|Search Path' 'C++\Paths\Win32|IncludePath'; do
  k="$key\\${place%%|*}" n=${place#*|}
  before=$(value_state "$out/paths.before" "$k" "$n")
  installed=$(value_state "$out/paths.installed" "$k" "$n")
  case "$before" in
  2:*"${user_entry}0000") ;;
  *) fail "$n was not made REG_EXPAND_SZ with the user's entry: [$before]" ;;
  esac
  case "$installed" in
  "${before%0000}"?*) log "ok: $n keeps the user's entries and its kind" ;;
  *) fail "$n after the installation: got [$installed], expected [${before%0000}...]" ;;
  esac
done

remove_with_entry "Norvik for $language" removal
expect_contains "$out/removal-dialogs.txt" 'Info|Norvik is removed|OK' "removal"
reg_dump HKCU "$key" >"$out/hkcu.after"
reg_dump HKLM "$key" >"$out/hklm.after"
expect_eq "the IDE told again after the removal" "$(value_of "$out/hkcu.after" "$key\\Globals" ForceEnvOptionsUpdate)" 1
without_paths_flag "$out/hkcu.after" >"$out/hkcu.after.compared"
expect_same "the IDE's keys below HKCU after the removal" "$out/hkcu.before" "$out/hkcu.after.compared"
expect_same "the IDE's keys below HKLM after the removal" "$out/hklm.before" "$out/hklm.after"
path_states >"$out/paths.after"
expect_same "the IDE's paths after the removal, byte for byte and with their kinds" "$out/paths.before" "$out/paths.after"
for f in Bpl/dclPelmoraD7.bpl Bpl/Win64/dclPelmoraD7.bpl Bpl/Win64/PelmoraD7.bpl Dcp/Win64/PelmoraD7.dcp; do
  expect_no_file "$common/$f"
done
expect_file "$common/Bpl/Win64"
e2e_end
