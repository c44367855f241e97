#!/bin/sh
# A packed file signed afterwards (Authenticode, osslsigncode) keeps its payload readable and
# its hash valid; one changed payload byte is refused, by us and by the signature.
# Usage: SignedPackedFile_test.sh SOURCE_DIR BUILD_DIR PACK_TOOL_EXE
set -eu
source_dir=$1
build=$2
tool=$3
work="$build/signed-packed-file"
rm -rf "$work"
mkdir -p "$work/medium/Source/Inc" "$work/medium/Help"
cd "$work"
printf 'unit NvGrid;\r\nend.\r\n' >medium/Source/NvGrid.pas
printf '{$DEFINE NV}\r\n' >medium/Source/Inc/NvDefs.inc
head -c 200000 /dev/urandom >medium/NvGrid.bpl
: >medium/Empty.txt

run() {  # a Windows program of the build; its output goes to a file (see tools/wine-run)
  "$source_dir/tools/wine-run" "$build" "$@" >out.txt 2>&1 && rc=0 || rc=$?
  tr -d '\r' <out.txt >out.log
  return "$rc"
}
fail() {
  echo "FAIL: $*"
  cat out.log 2>/dev/null || true
  exit 1
}

# The stub is a real built program: the tool itself.
run "$tool" pack "$tool" medium packed.exe || fail "packing failed"

openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Setup test signer" >openssl.log 2>&1 || fail "no throwaway certificate: $(cat openssl.log)"
osslsigncode sign -certs cert.pem -key key.pem -n "Setup test" -in packed.exe -out signed.exe >sign.log 2>&1 ||
  fail "signing failed: $(cat sign.log)"
[ "$(stat -c %s signed.exe)" -gt "$(stat -c %s packed.exe)" ] || fail "the signature was not appended"

# With the throwaway certificate as its own authority, the whole signature verifies; without
# it the chain is untrusted, but the digest over the file still matches.
osslsigncode verify -in signed.exe -CAfile cert.pem >verify.log 2>&1 || fail "signature not verified: $(cat verify.log)"
current=$(sed -n 's/^Current message digest *: *//p' verify.log | tr -d ' ')
calculated=$(sed -n 's/^Calculated message digest *: *//p' verify.log | tr -d ' ')
[ -n "$current" ] && [ "$current" = "$calculated" ] || fail "message digests differ: $current / $calculated"
grep -q '^Signature verification: ok' verify.log || fail "signature verification not ok: $(cat verify.log)"

run "$tool" list signed.exe || fail "the signed file's payload was not read"
grep -q '^file [0-9]* Source\\Inc\\NvDefs.inc$' out.log || fail "the signed file's list lacks a file"
run "$tool" extract signed.exe unpacked || fail "the signed file was not unpacked"
diff -r medium unpacked >diff.log 2>&1 || fail "unpacked files differ: $(cat diff.log)"

# One payload byte changed after signing.
run "$tool" list signed.exe || fail "list"
set -- $(grep '^payload ' out.log)
offset=$(( $2 + $3 / 2 ))
cp signed.exe changed.exe
byte=$(od -An -tu1 -j "$offset" -N1 changed.exe | tr -d ' ')
printf "$(printf '\\%03o' $(( (byte + 1) % 256 )))" | dd of=changed.exe bs=1 seek="$offset" conv=notrunc 2>/dev/null
cmp -s signed.exe changed.exe && fail "the byte was not changed"
run "$tool" list changed.exe && fail "a changed payload was accepted"
grep -q 'changed after it was made' out.log || fail "a changed payload was refused for another reason"
osslsigncode verify -in changed.exe -CAfile cert.pem >verify-changed.log 2>&1 &&
  fail "the signature accepted a changed file"
echo "signed packed file: payload read and unpacked after signing; a changed byte refused"
