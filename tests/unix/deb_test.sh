#!/usr/bin/env bash
# `cpack -G DEB`: the package's control fields and file list, and the
# programs unpacked from it (dpkg -x into a scratch root, never installed)
# converting a zipped sample packet.
set -u
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/dov-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

log=$(cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" 2>&1) || fail "cpack: $(echo "$log" | tail -50)"
debs=("$work"/out/*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "no .deb made: $log"

depends=$(dpkg-deb -f "$deb" Depends)
for p in zip unzip libc6; do
  echo "$depends" | grep -Eq "(^|, )$p( |,|$)" || fail "Depends lacks $p: $depends"
done
[ "$(dpkg-deb -f "$deb" Suggests)" = arj ] || fail "Suggests: $(dpkg-deb -f "$deb" Suggests)"
[ "$(dpkg-deb -f "$deb" Package)" = dov ] || fail "Package: $(dpkg-deb -f "$deb" Package)"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/dov ./usr/bin/qwk2kyr ./usr/bin/kyr2rep ./usr/bin/kwil ./usr/bin/showscreen \
         ./usr/share/man/man1/dov.1.gz ./usr/share/man/man1/qwk2kyr.1.gz \
         ./usr/share/man/man1/kyr2rep.1.gz ./usr/share/man/man1/kwil.1.gz \
         ./usr/bin/reflag ./usr/bin/unpost ./usr/bin/esc2txt ./usr/share/man/man1/reflag.1.gz \
         ./usr/share/man/man1/unpost.1.gz ./usr/share/man/man1/esc2txt.1.gz \
         ./usr/bin/pkt2kyr ./usr/bin/kyr2pkt ./usr/share/man/man1/pkt2kyr.1.gz ./usr/share/man/man1/kyr2pkt.1.gz \
         ./usr/bin/kyr ./usr/share/man/man1/kyr.1.gz \
         ./usr/share/doc/dov/copyright ./usr/share/doc/dov/changelog.gz ./usr/share/doc/dov/README.md; do
  echo "$listing" | grep -qx "$f" || fail "$f missing from the package"
done
! echo "$listing" | grep -q '/man1/.*\.1$' || fail "an uncompressed manual page"
for program in $(echo "$listing" | sed -n 's|^\./usr/bin/\(.\+\)$|\1|p'); do
  echo "$listing" | grep -qx "./usr/share/man/man1/$program.1.gz" || fail "no manual page for $program"
done
! echo "$listing" | grep -qv '^\./usr/' || fail "a file outside /usr: $(echo "$listing" | grep -v '^\./usr/')"
owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "files not owned by root: $owners"

# Debian's own checker: no error and no warning.
lint=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $lint"

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x"
[ "$("$root/usr/bin/qwk2kyr" --version)" = "qwk2kyr (DOV) 1.00" ] || fail "qwk2kyr --version"
mkdir "$work/mail"
(cd "$source/examples/sample-packet" && zip -q "$work/mail/BOARD.QWK" ./*) || fail "zip"
out=$(cd "$work/mail" && env -u DOV_VIDEO -u DOV_KEYS DOV_TICK_MS=0 "$root/usr/bin/dov" /c3 /sBOARD.QWK 2>&1 </dev/null)
status=$?
[ $status -eq 0 ] || fail "unpacked dov /c3 /sBOARD.QWK ended with $status: $out"
[ -s "$work/mail/BAT1MAIL.KYR" ] || fail "no mailbag"
[ -f "$work/mail/BOARD.QWK" ] || fail "the packet was not kept"
echo "packaged, unpacked and converted"
