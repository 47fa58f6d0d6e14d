#!/usr/bin/env bash
# The long kill loop, run by hand (the test command does not run it):
# each converter is killed with SIGKILL as its main thread enters one of
# its file system calls (strace injects the signal at the n-th write,
# fdatasync, rename, unlink, openat or ftruncate), then run once more as the user
# would, and the directories it works in must hold the files of one clean
# run. Prints trials and failures per program; status 1 when any trial
# failed. A failed trial's directory is kept under build/kill-loop/.
#
#   bash tools/kill-loop.sh [TRIALS] [PROGRAM...]
#
# TRIALS per program (default 300); PROGRAM one or more of qwk2kyr,
# kyr2rep, unpost, reflag, esc2txt, pkt2kyr (default all). DOV_BIN names the
# directory of the built programs (default build/bin).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${DOV_BIN:-$root/build/bin}
trials=${1:-300}
shift $(($# > 0 ? 1 : 0))
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(qwk2kyr kyr2rep unpost reflag esc2txt pkt2kyr)
calls=(write fdatasync rename unlink openat ftruncate)
kept="$root/build/kill-loop"

for tool in strace zip unzip python3 sha256sum; do
  command -v "$tool" >/dev/null || { echo "kill-loop: $tool is needed" >&2; exit 2; }
done
for p in "${programs[@]}"; do
  [ -x "$bin/$p" ] || { echo "kill-loop: $bin/$p is not built" >&2; exit 2; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export DOV_TICK_MS=0
unset DOV_VIDEO DOV_KEYS

# The seven arguments the front end passes, with SOURCE and APPEND/READ.
args7() { printf '%s\n' "$1" 1 0 "${2:-0}" "${3:-0}" 7 65535; }

# ---- the scenarios: `setup_P DIR` makes the starting files under DIR,
# `run_P DIR [PREFIX...]` runs the program there (PREFIX: strace and its
# options).

sample="$root/examples/sample-packet"

setup_qwk2kyr() {
  mkdir -p "$1/bag"
  # A packed packet: the unpacking, the private directory and the
  # conversion all get killed.
  (cd "$sample" && zip -q -X "$1/bag/BOARD.QWK" ./*)
}
run_qwk2kyr() {
  local dir=$1; shift
  (cd "$dir/bag" && mapfile -t a < <(args7 BOARD.QWK) && "$@" "$bin/qwk2kyr" "${a[@]}")
}

# The reader's files of board DOVTEST: the mailbag Qwk2Kyr made from the
# sample packet, five replies and their texts.
make_reader_files() {
  local mail=$1
  mkdir -p "$mail"
  cp -p "$sample"/* "$mail/" 2>/dev/null
  (cd "$mail" && mapfile -t a < <(args7 MESSAGES.DAT) && "$bin/qwk2kyr" "${a[@]}" >/dev/null 2>&1) ||
    { echo "kill-loop: qwk2kyr could not make the mailbag" >&2; exit 2; }
  python3 - "$mail" <<'EOF'
import struct, sys
mail = sys.argv[1]
records = b""
for n in range(1, 6):
    r = bytearray(157)
    struct.pack_into("<HHHH", r, 0, n, 0, 0, 0)
    to, subject, date = b"SAM SYSOP", b"Reply %d" % n, b"20 Dec 26  19:30:00"
    r[10:10 + len(to)] = to
    r[35:35 + len(subject)] = subject
    r[106:106 + len(date)] = date
    records += bytes(r)
    with open("%s/%d.MSG" % (mail, n), "wb") as f:
        f.write(b"Reply text %d\r\nsecond line\r\n" % n)
open(mail + "/Response.Kyr", "wb").write(records)
EOF
}

setup_kyr2rep() {
  make_reader_files "$1/mail"
  mkdir -p "$1/work"
}
run_kyr2rep() {
  local dir=$1; shift
  (cd "$dir/work" && mapfile -t a < <(args7 "$dir/mail/*.Msg") && "$@" "$bin/kyr2rep" "${a[@]}")
}
# The file of chatter, not mail, each program leaves: Kyr2Rep's DEL
# message file (absent when the run that deleted the texts was killed
# before it wrote it).
ignored_file() { [ "$1" = kyr2rep ] && echo NO.MSG; }

# A reply packet of five replies (Kyr2Rep made it), taken back beside an
# earlier reply.
setup_unpost() {
  local tmp="$1/.make"
  setup_kyr2rep "$tmp"
  run_kyr2rep "$tmp" >/dev/null 2>&1 || { echo "kill-loop: kyr2rep could not make the packet" >&2; exit 2; }
  mkdir -p "$1/mail"
  cp -p "$tmp"/work/*.REP "$1/mail/"
  rm -rf "$tmp"
  python3 - "$1/mail" <<'EOF'
import struct, sys
r = bytearray(157)
struct.pack_into("<H", r, 0, 4)
r[10:13] = b"OLD"
open(sys.argv[1] + "/Response.Kyr", "wb").write(bytes(r))
open(sys.argv[1] + "/4.MSG", "wb").write(b"four\r\n")
EOF
}
run_unpost() {
  local dir=$1; shift
  (cd "$dir/mail" && mapfile -t a < <(args7 '*') && "$@" "$bin/unpost" "${a[@]}")
}

setup_reflag() { make_reader_files "$1/mail"; }
run_reflag() {
  local dir=$1; shift
  (cd "$dir/mail" && mapfile -t a < <(args7 MAIL1IDX.KYR 0 1) && "$@" "$bin/reflag" "${a[@]}")
}

setup_esc2txt() {
  mkdir -p "$1/out"
  python3 - "$1/SCREEN.ANS" <<'EOF'
import sys
page = b"".join(b"\x1b[1;3%dmLine %d of the screen \x1b[0m\xcd\xcd\xcd\r\n" % (i % 8, i) for i in range(200))
open(sys.argv[1], "wb").write(b"\x1b[2J" + page + b"\x1b[10;10HHere\x1b[K")
EOF
  echo "an older text" > "$1/out/SCREEN.TXT"
}
run_esc2txt() {
  local dir=$1; shift
  (cd "$dir/out" && mapfile -t a < <(args7 ../SCREEN.ANS) && "$@" "$bin/esc2txt" "${a[@]}")
}

# FidoNet packets of the uplink 2:200/207 to its point: a mailbag made
# from one, then six more added to it (each read in several pieces, and
# deleted side by side).
make_packets() {
  python3 - "$@" <<'EOF'
import struct, sys
out, first, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
head = bytearray(58)
struct.pack_into("<HHHHHHHHHHHH", head, 0, 207, 207, 2026, 11, 21, 3, 20, 0, 0, 2, 200, 200)
head[24], head[25] = 0xFE, 1
struct.pack_into("<HHHHHHHHHH", head, 34, 2, 2, 0, 0x0100, 0, 1, 2, 2, 0, 5)
for p in range(count):
    body = bytearray(head)
    for i in range((first + p) * 1000, (first + p) * 1000 + 1000):
        body += struct.pack("<HHHHHHH", 2, 100 + i % 7, 207, 200, 200, 0, 0)
        body += b"21 Dec 26  03:20:00\0" + (b"John Smith" if i % 9 == 0 else b"All") + b"\0"
        body += b"Sender %d\0Subject %d\0" % (i % 7, i)
        if i % 9:
            body += b"AREA:KILL.AREA%d\r" % (i % 5)
        body += b"\x01MSGID: 2:200/%d %08x\r" % (100 + i % 7, i)
        body += (b"Some words of message %d, long enough to wrap at the mailbag's width. " % i) * (i % 13 + 1) + b"\r"
        body += b"--- x\r * Origin: A board (2:200/%d)\rSEEN-BY: 200/100\r\0" % (100 + i % 7)
    body += b"\0\0"
    open("%s/%08X.PKT" % (out, first + p), "wb").write(bytes(body))
EOF
}
setup_pkt2kyr() {
  mkdir -p "$1/in" "$1/mail"
  printf 'Name John Smith\r\nAddress 2:200/207.5\r\nPointnet 30027\r\n' > "$1/mail/Config.Kyr"
  make_packets "$1/in" 0 1
  (cd "$1/mail" && mapfile -t a < <(args7 "$1/in/*.Pkt") && "$bin/pkt2kyr" "${a[@]}" >/dev/null 2>&1) ||
    { echo "kill-loop: pkt2kyr could not make the mailbag" >&2; exit 2; }
  make_packets "$1/in" 1 6
}
run_pkt2kyr() {
  local dir=$1; shift
  (cd "$dir/mail" && mapfile -t a < <(args7 "$dir/in/*.Pkt" 1) && "$@" "$bin/pkt2kyr" "${a[@]}")
}

# ---- comparing directories

# Every entry under DIR with a hash of its bytes (a reply packet by the
# message file it holds: zip stores the time it packed), dot-files and
# directories included; the names in IGNORE by their names only.
snapshot() {
  local dir=$1 ignore=$2
  (cd "$dir" && find . -mindepth 1 -not -path './.make*' | LC_ALL=C sort | while IFS= read -r f; do
    local base=${f##*/}
    if [ -d "$f" ] && [ ! -L "$f" ]; then
      echo "$f/"
    elif [ -n "$ignore" ] && [ "$base" = "$ignore" ]; then
      :
    elif [ -L "$f" ]; then
      echo "$f -> $(readlink "$f")"
    elif [[ "${base^^}" == *.REP ]] && unzip -Z1 "$f" >/dev/null 2>&1; then
      echo "$f rep:$(unzip -p "$f" | sha256sum | cut -c1-16)"
    else
      echo "$f $(sha256sum < "$f" | cut -c1-16)"
    fi
  done)
}

# Waits for every process of the group (an archiver the killed program
# had started goes on by itself).
wait_group() {
  local pgid=$1
  for _ in $(seq 1 200); do
    kill -0 -- "-$pgid" 2>/dev/null || return 0
    sleep 0.05
  done
}

# The calls a clean run makes, per kind: "write 812" ...
count_calls() {
  local p=$1 dir=$2 log=$scratch/calls.log
  "setup_$p" "$dir"
  "run_$p" "$dir" strace -o "$log" -e trace="$(IFS=,; echo "${calls[*]}")" >/dev/null 2>&1
  for c in "${calls[@]}"; do
    echo "$c $(grep -c "^$c(" "$log")"
  done
  rm -rf "$dir"
}

total_failures=0
summary=()
for p in "${programs[@]}"; do
  ignore=$(ignored_file "$p")
  ref="$scratch/ref-$p"
  "setup_$p" "$ref"
  "run_$p" "$ref" >/dev/null 2>&1
  expected=$(snapshot "$ref" "$ignore")
  rm -rf "$ref"
  declare -A count=()
  while read -r c n; do count[$c]=$n; done < <(count_calls "$p" "$scratch/count-$p")

  failures=0 killed_runs=0
  for ((t = 0; t < trials; t++)); do
    c=${calls[t % ${#calls[@]}]}
    max=${count[$c]:-0}
    [ "$max" -gt 0 ] || { c="write"; max=${count[write]:-1}; }
    # Each call from the first on in turn, then at random.
    round=$((t / ${#calls[@]}))
    if [ "$round" -lt "$max" ]; then n=$((round + 1)); else n=$((1 + (RANDOM * 32768 + RANDOM) % max)); fi
    dir="$scratch/trial-$p"
    rm -rf "$dir"
    "setup_$p" "$dir"
    setsid bash -c "$(declare -f "run_$p" args7); bin='$bin'; run_$p '$dir' strace -o /dev/null -e inject=$c:signal=KILL:when=$n" \
      >/dev/null 2>&1 &
    leader=$!
    wait "$leader"
    status=$?
    wait_group "$leader"
    if [ "$status" -ne 0 ]; then
      killed_runs=$((killed_runs + 1))
      "run_$p" "$dir" >"$scratch/again.out" 2>&1
    fi
    got=$(snapshot "$dir" "$ignore")
    if [ "$got" != "$expected" ]; then
      failures=$((failures + 1))
      mkdir -p "$kept"
      rm -rf "$kept/$p-$c-$n"
      cp -a "$dir" "$kept/$p-$c-$n"
      echo "FAIL $p killed at $c #$n (status $status):"
      diff <(echo "$expected") <(echo "$got") | sed 's/^/    /' | head -20
    fi
  done
  rm -rf "$scratch/trial-$p"
  unset count
  summary+=("$p: $trials trials ($killed_runs killed), $failures failures")
  total_failures=$((total_failures + failures))
done

printf '%s\n' "${summary[@]}"
[ "$total_failures" -eq 0 ]
