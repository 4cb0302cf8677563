#!/usr/bin/env bash
# The report's folders are floors: each file includes only its own folder's
# and those of the floors below it. Prints every include that runs back up
# or sideways and fails on any.
set -euo pipefail
cd "$(dirname "$0")/.."
floors=(statistics read history verdict formats page .)
floor() {
  local i
  for i in "${!floors[@]}"; do [ "${floors[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo "tools/layers.sh: report/$1 is on no floor: add it to the list" >&2
  echo 99
}
status=0
while IFS= read -r file; do
  from=$(dirname "${file#report/}")
  while IFS= read -r included; do
    to=$(dirname "$included")
    if (($(floor "$to") > $(floor "$from"))); then
      echo "tools/layers.sh: $file includes report/$included, a floor above it"
      status=1
    fi
  done < <(sed -n 's|^#include "report/\([^"]*\)".*|\1|p' "$file")
done < <(git ls-files 'report/*.cpp' 'report/*.hpp' 'report/*.inc')
((status == 0)) && echo "report/: no include runs back up (${floors[*]})"
exit "$status"
