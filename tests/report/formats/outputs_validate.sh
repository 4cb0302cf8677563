#!/usr/bin/env bash
# The outputs a script reads hold to their versions: run logs of a plain
# run, a batch, copies and a --versus session, and JSON reports of record
# files, logs, histories, copies and the session, validate against
# docs/schema; every input gives the CSV the same header; openmetrics passes
# `promtool check metrics` where promtool is installed. With PIBENCH_KEEP_OUTPUTS, what the end-to-end tests kept there
# is validated too.
#   outputs_validate.sh PIBENCH SOURCE_DIR
set -euo pipefail
program=$1 source=$2
if ! python3 -c 'import jsonschema' 2>/dev/null; then
  echo "python3-jsonschema not installed (tools/deps.sh installs it): skipped"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf 'box\n' | "$program" --digits 40 --runs 2 --log plain.jsonl --label rack=r1 --label pool=b >/dev/null
printf 'box\n' | "$program" --digits 40 --runs 1 --batches 2 --copies 2 --log copies.jsonl >/dev/null
"$program" --versus "$program" --design alternate --digits 100 --runs 3 --warmup 0 --log versus.jsonl >/dev/null
cp "$source"/docs/*.jsonl "$source/docs/example-Tarnoval.Dat" .
inputs=(example-Tarnoval.Dat example-runs.jsonl history-build.jsonl history-idle.jsonl history-quota.jsonl
        plain.jsonl copies.jsonl versus.jsonl)
header=""
for input in "${inputs[@]}"; do
  "$program" --report --format json "$input" >"${input%.*}.json"
  this=$("$program" --report --format csv "$input" | head -1)
  if [ -n "$header" ] && [ "$this" != "$header" ]; then
    echo "CSV header of $input differs: $this" >&2
    exit 1
  fi
  header=$this
done
"$program" --report --format json example-runs.jsonl example-Tarnoval.Dat >mixed.json
python3 "$source/tools/validate_outputs.py" "$dir" ${PIBENCH_KEEP_OUTPUTS:+"$PIBENCH_KEEP_OUTPUTS"}
echo "CSV header of ${#inputs[@]} inputs: $header"
if command -v promtool >/dev/null; then
  for input in example-runs.jsonl history-build.jsonl; do
    "$program" --report --format openmetrics "$input" | promtool check metrics
  done
else
  echo "promtool not installed: openmetrics not checked (tools/deps.sh installs it)"
fi
