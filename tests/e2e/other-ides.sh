#!/bin/sh
# The full edition into Delphi 3, Delphi 5, C++Builder 6 and BDS 2006 through the window: each
# installed with the proposed choices and removed again from its Add/Remove Programs entry. What
# each IDE holds after the installation and after the removal (keys, help files, folders) is
# shown in process by the setup tests (OtherIdes), over the same simulated IDEs.
# Usage: other-ides.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin other-ides
ANSWER_ADDON=No
for ide in Delphi3 Delphi5 BCB6 BDS2006; do simulate_ide $ide; done

# What the page proposes, as the window shows it.
check_page() { # NAME
  case "$1" in
  delphi3)
    d3='C:\Program Files\Borland\Delphi 3'
    expect_contains "$out/delphi3-page.txt" "combo|Packages|$d3\\\\Norvik|1|" "Delphi 3 page"
    ;;
  bcb6)
    expect_contains "$out/bcb6-page.txt" 'combo|Unit & Libraries (dcu, obj, dfm)|$(BCB)\lib\obj|1|' "BCB 6 page"
    ;;
  bds2006)
    expect_contains "$out/bds2006-page.txt" 'combo|Component palette page|Data Access|0|' "BDS 2006 page"
    expect_contains "$out/bds2006-page.txt" 'combo|Source files (pas, dfm)|$(BDS)\Norvik|1|' "BDS 2006 page"
    ;;
  esac
}

# name language
for row in "delphi3|Delphi 3" "delphi5|Delphi 5" "bcb6|BCB 6" "bds2006|BDS 2006"; do
  name=${row%%|*}
  language=${row#*|}
  say "-- $language"
  if [ "$name" = delphi3 ]; then
    make_medium "Norvik" "$language"
  else
    set_medium_language "$language"
  fi
  title=$(page_title "$medium")
  install_with_defaults "$medium" Setup.exe "$name"
  expect_contains "$out/$name-finish.txt" 'All files copied successfully' "$language finish page"
  expect_contains "$out/$name-finish.txt" 'Package dclPelmoraD7.bpl Installed' "$language finish page"
  expect_contains "$out/$name-finish.txt" "Restart $language if it was running" "$language finish page"
  check_page "$name"
  remove_with_entry "Norvik for $language" "$name-removal"
  expect_contains "$out/$name-removal-dialogs.txt" 'Info|Norvik is removed|OK' "$language removal"
done
e2e_end
