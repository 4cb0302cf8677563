#!/usr/bin/env bash
# The report's time and memory at a datacenter's size, and the page's size:
#
#   bench/report/datacenter.sh BUILD [GROUPS MACHINES BATCHES]
#
# writes, under $PIBENCH_BIG (/tmp by default; 5 GB free at full size):
#   a fleet of GROUPS x MACHINES machines of BATCHES one-run batches each
#     (10 x 160 x 4312 by default: 6.9 M lines, 4.5 GB) by
#     BUILD/bench/datacenter_log, reported as text and as the page;
#   a million one-run batches of one machine, and of a million machines
#     (bench/runlog/million_batches.py);
# runs each report under /usr/bin/time -v and prints its wall time, its
# peak memory and the machine's load, then deletes the files.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: datacenter.sh BUILD [GROUPS MACHINES BATCHES]}" && pwd)
groups=${2:-10} machines=${3:-160} batches=${4:-4312}
dir=$(mktemp -d "${PIBENCH_BIG:-/tmp}/datacenter.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# timed NAME FILE ARGS...: one report, its figures on one line.
timed() {
  local name=$1 file=$2
  shift 2
  /usr/bin/time -v "$build/pibench" --report "$file" "$@" >"$dir/out" 2>"$dir/time" || true
  local wall rss load
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$dir/time")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time")
  load=$(uptime | sed 's/.*load average: //')
  printf '%-34s %9s wall %6d MB  load %s\n' "$name" "$wall" $((rss / 1024)) "$load"
}

lines() { printf '%d lines, %d MB' "$(wc -l <"$1")" $(($(stat -c %s "$1") / 1048576)); }

"$build/bench/datacenter_log" "$groups" "$machines" "$batches" >"$dir/fleet.jsonl"
echo "fleet: $groups x $machines machines x $batches batches: $(lines "$dir/fleet.jsonl")"
timed "fleet, text" "$dir/fleet.jsonl"
timed "fleet, page" "$dir/fleet.jsonl" --format html
echo "  the page: $(($(stat -c %s "$dir/out") / 1024)) KB"
rm "$dir/fleet.jsonl"

python3 "$here/bench/runlog/million_batches.py" 1000000 1 >"$dir/one.jsonl"
echo "one machine: $(lines "$dir/one.jsonl")"
timed "a million batches of one machine" "$dir/one.jsonl"
rm "$dir/one.jsonl"

python3 "$here/bench/runlog/million_batches.py" 1000000 1000000 >"$dir/many.jsonl"
echo "a million machines: $(lines "$dir/many.jsonl")"
timed "a million machines" "$dir/many.jsonl"
