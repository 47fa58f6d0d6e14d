#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the programs, pages and documents
# land where they should, and the installed dov runs the sample conversion.
set -u
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/dov-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
log=$(cmake --install "$build" --prefix "$prefix" 2>&1) || fail "cmake --install: $log"
for f in bin/dov bin/qwk2kyr bin/kyr2rep bin/kwil bin/reflag bin/unpost bin/esc2txt bin/showscreen bin/pkt2kyr bin/kyr2pkt bin/kyr \
         share/man/man1/dov.1.gz share/man/man1/qwk2kyr.1.gz share/man/man1/kyr2rep.1.gz share/man/man1/kwil.1.gz \
         share/doc/dov/README.md share/doc/dov/Config.Kyr; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
for page in "$source"/man/*.1; do
  [ -f "$prefix/share/man/man1/$(basename "$page").gz" ] || fail "$(basename "$page") not installed"
done
# Every program a user can run has its page.
for program in "$prefix"/bin/*; do
  [ -f "$prefix/share/man/man1/$(basename "$program").1.gz" ] || fail "no manual page for $(basename "$program")"
done
zcat "$prefix/share/man/man1/qwk2kyr.1.gz" | cmp -s - "$source/man/qwk2kyr.1" || fail "the installed page differs"

# The installed front end finds its converter beside itself.
mkdir "$work/mail"
cp "$source"/examples/sample-packet/* "$work/mail/"
out=$(cd "$work/mail" && env -u DOV_VIDEO -u DOV_KEYS DOV_TICK_MS=0 "$prefix/bin/dov" /c3 2>&1 </dev/null)
status=$?
[ $status -eq 0 ] || fail "installed dov /c3 ended with $status: $out"
[ -s "$work/mail/BAT1MAIL.KYR" ] || fail "no mailbag"
[ ! -e "$work/mail/MESSAGES.DAT" ] || fail "MESSAGES.DAT not used up"
echo "installed and converted"
