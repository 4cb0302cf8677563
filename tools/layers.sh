#!/usr/bin/env bash
# The code's folders are floors: each file includes only its own floor's and
# those below it.
#   mp/, runtime/       the arithmetic; the operating system and its files
#   runlog/             the run log as data
#   stats/              the statistics the driver and the report share
#   cli/                the command line's options, declared once
#   report/             its own floors: history, verdict, formats, page, itself
#   driver/             the program; of report/ it includes the entry alone
# Prints every include that runs back up or sideways and fails on any.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(mp runtime runlog stats cli report driver)
levels=(0 0 1 2 2 3 4)
report_floors=(history verdict formats page .)
level_of() {
  local i
  for i in "${!folders[@]}"; do [ "${folders[$i]}" = "$1" ] && { echo "${levels[$i]}"; return; }; done
  echo 99
}
report_floor() {
  local i
  for i in "${!report_floors[@]}"; do [ "${report_floors[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo "tools/layers.sh: report/$1 is on no floor: add it to the list" >&2
  echo 99
}
status=0
while IFS= read -r file; do
  from=${file%%/*}
  while IFS= read -r included; do
    to=${included%%/*}
    [ "$to" = "$included" ] && continue
    if (($(level_of "$to") > $(level_of "$from"))); then
      if [ "$from" = driver ] && [ "$included" = report/report.hpp ]; then continue; fi
      echo "tools/layers.sh: $file includes $included, a floor above it"
      status=1
    elif [ "$from" = report ] && [ "$to" = report ]; then
      inner_from=$(dirname "${file#report/}")
      inner_to=$(dirname "${included#report/}")
      if (($(report_floor "$inner_to") > $(report_floor "$inner_from"))); then
        echo "tools/layers.sh: $file includes $included, a floor above it"
        status=1
      fi
    fi
  done < <(sed -n 's|^#include "\([^"]*\)".*|\1|p' "$file")
done < <(git ls-files '*.cpp' '*.hpp' '*.inc' | grep -E "^($(IFS='|'; echo "${folders[*]}"))/")
# Within a floor, a file's header and source are one piece: no piece
# includes, through others, the piece that includes it.
cycles=$(git ls-files '*.cpp' '*.hpp' | grep -E "^($(IFS='|'; echo "${folders[*]}"))/" | python3 -c '
import re, sys
edges = {}
for path in sys.stdin.read().split():
    piece = path.rsplit(".", 1)[0]
    for line in open(path, encoding="utf-8"):
        m = re.match(r"#include \"([^\"]+)\.hpp\"", line)
        if m and m.group(1) != piece:
            edges.setdefault(piece, set()).add(m.group(1))
state = {}
def visit(piece, trail):
    state[piece] = 1
    for to in sorted(edges.get(piece, ())):
        if state.get(to) == 1:
            print(" -> ".join(trail[trail.index(to):] + [to]))
        elif to not in state:
            visit(to, trail + [to])
    state[piece] = 2
for piece in sorted(edges):
    if piece not in state:
        visit(piece, [piece])
')
if [ -n "$cycles" ]; then
  echo "tools/layers.sh: pieces that include each other: $cycles"
  status=1
fi
((status == 0)) && echo "no include runs back up (${folders[*]}; report/: ${report_floors[*]}), none goes round"
exit "$status"
