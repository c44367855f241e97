#!/bin/sh
# The one-file download: Setup.exe /Pack= packs the demo medium, the packed file installs
# silently into a simulated Delphi 7 and removes again, and leaves nothing in the temporary
# folder; a packed file with one payload byte changed, or cut short, is refused with exit code 12
# and changes nothing. Signed afterwards, it installs all the same.
# Usage: packed.sh BUILD_DIR
build=$(cd "$1" && pwd)
. "$(dirname "$0")/e2e-lib.sh"
e2e_begin packed headless
simulate_ide Delphi7
make_medium "Norvik 4.2" "Delphi 7"
ide='Software\Borland\Delphi\7.0'
delphi="$drive_c/Program Files/Borland/Delphi7"
temp="$drive_c/users/$(id -un)/Temp"
downloads="$drive_c/Downloads"
mkdir -p "$downloads"

# A program in FOLDER without a window; the exit code in $code, its output in NAME.out.
silent_in() { # FOLDER NAME PROGRAM ARGS...
  folder=$1 name=$2 exe=$3
  shift 3
  (cd "$folder" && exec wine "$exe" "$@" >"$out/$name.out" 2>>"$out/run.log" </dev/null)
  code=$?
  log "$name: exit code $code"
}
# What the temporary folder holds, but the logs the silent runs name after the product.
temp_listing() { (cd "$temp" && find . | grep -v '\.log$' | sort); }
flip_byte() { # FILE OFFSET
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

say "-- packing the medium"
silent_in "$medium" pack Setup.exe /Silent '/Pack=C:\Downloads\Norvik 4.2 Setup.exe'
expect_eq "pack: exit code" "$code" 0
expect_contains "$out/pack.out" 'Packed ' "pack's output"
download="$downloads/Norvik 4.2 Setup.exe"
expect_file "$download"
silent_in "$medium" pack-nowhere Setup.exe /Silent '/Pack=C:\No Such Folder\x.exe'
expect_eq "pack-nowhere: exit code" "$code" 13
expect_contains "$out/pack-nowhere.out" 'C:\No Such Folder\x.exe' "pack-nowhere's output"
expect_no_file "$drive_c/No Such Folder"

say "-- damaged downloads change nothing"
size=$(stat -c %s "$download")
cp "$download" "$downloads/changed.exe"
flip_byte "$downloads/changed.exe" $((size - 300))
# Cut within the payload: a program cut short is one Windows itself does not start.
program_size=$(stat -c %s "$medium/Setup.exe")
head -c $((size - (size - program_size) / 2)) "$download" >"$downloads/cut.exe"
temp_listing >"$out/temp-before"
for damaged in changed cut; do
  snapshot "$damaged-before"
  silent_in "$downloads" "$damaged" "$damaged.exe" /Silent /AcceptLicense
  expect_eq "$damaged: exit code" "$code" 12
  expect_contains "$out/$damaged.out" "\"C:\\Downloads\\$damaged.exe\" is damaged" "$damaged's output"
  expect_contains "$out/$damaged.out" 'Download the file again' "$damaged's output"
  expect_contains "$out/$damaged.out" 'Exit code 12: the download is damaged' "$damaged's output"
  snapshot "$damaged-after"
  expect_same "$damaged: the registry" "$out/$damaged-before.reg" "$out/$damaged-after.reg"
  expect_same "$damaged: the files" "$out/$damaged-before.files" "$out/$damaged-after.files"
  temp_listing >"$out/temp-$damaged"
  expect_same "$damaged: the temporary folder" "$out/temp-before" "$out/temp-$damaged"
done

say "-- installing from the packed file"
silent_in "$downloads" install "Norvik 4.2 Setup.exe" /Silent /AcceptLicense
expect_eq "install: exit code" "$code" 0
expect_contains "$out/install.out" 'Medium unpacked into ' "install's output"
expect_contains "$out/install.out" 'Finish: All files copied successfully' "install's output"
expect_file "$delphi/Norvik/PelmoraGrid.pas"
expect_file "$delphi/Projects/Bpl/PelmoraD7.bpl"
unpacked=$(sed -n 's/.*Medium unpacked into C:\\users\\[^\\]*\\Temp\\\(.*\)\\\r\{0,1\}$/\1/p' "$out/install.out")
expect_eq "install: unpacked into a folder of its own" "${unpacked%%-*}" Setup
expect_no_file "$temp/$unpacked"
temp_listing >"$out/temp-installed"
expect_same "install: the temporary folder" "$out/temp-before" "$out/temp-installed"

say "-- removing with the packed file"
silent_in "$downloads" removal "Norvik 4.2 Setup.exe" /Remove /Silent
expect_eq "removal: exit code" "$code" 0
expect_contains "$out/removal.out" 'Finish: Norvik is removed' "removal's output"
expect_no_file "$delphi/Norvik/PelmoraGrid.pas"
temp_listing >"$out/temp-removed"
expect_same "removal: the temporary folder" "$out/temp-before" "$out/temp-removed"

say "-- signed afterwards"
(
  cd "$out" &&
    openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj "/CN=Setup test signer" &&
    osslsigncode sign -certs cert.pem -key key.pem -n "Norvik 4.2" -in "$download" -out "$downloads/signed.exe" &&
    osslsigncode verify -in "$downloads/signed.exe" -CAfile cert.pem
) >"$out/sign.log" 2>&1 || fail "signing: see $out/sign.log"
silent_in "$downloads" signed signed.exe /Silent /AcceptLicense
expect_eq "signed: exit code" "$code" 0
expect_file "$delphi/Norvik/PelmoraGrid.pas"
temp_listing >"$out/temp-signed"
expect_same "signed: the temporary folder" "$out/temp-before" "$out/temp-signed"
e2e_end
