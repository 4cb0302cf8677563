#!/usr/bin/env bash
# node_exporter's textfile collector serves `--format openmetrics` as
# written: a report of docs/history-build.jsonl goes into its directory,
# node_exporter listens on a free loopback port with its other collectors
# off, and each of the report's samples is read back from /metrics with its
# labels and value. Skipped (status 77) without node_exporter or curl.
#   openmetrics_node_exporter.sh PIBENCH SOURCE_DIR
set -euo pipefail
program=$1 source=$2
exporter=$(command -v prometheus-node-exporter || command -v node_exporter || true)
if [ -z "$exporter" ] || ! command -v curl >/dev/null; then
  echo "node_exporter or curl not installed (tools/deps.sh installs them): skipped"
  exit 77
fi
dir=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid"; rm -rf "$dir"' EXIT
"$program" --report --format openmetrics "$source/docs/history-build.jsonl" >"$dir/pibench.prom.tmp"
mv "$dir/pibench.prom.tmp" "$dir/pibench.prom"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults --collector.textfile \
  --collector.textfile.directory="$dir" >"$dir/exporter.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  curl -sf "http://127.0.0.1:$port/metrics" >"$dir/scraped" && break
  sleep 0.1
done
if grep -q '^node_textfile_scrape_error 1' "$dir/scraped"; then
  echo "the textfile collector refused the report:" >&2
  cat "$dir/exporter.log" "$dir/scraped" >&2
  exit 1
fi
# Every sample written, as node_exporter serves it: its labels in any
# order, its value in any notation.
python3 - "$dir/pibench.prom" "$dir/scraped" <<'CHECK'
import re, sys
sample = re.compile(r'^([a-z_]+)\{(.*)\} (\S+)$')
label = re.compile(r'([a-z_]+)="((?:[^"\\]|\\.)*)"')
def samples(path):
    found = {}
    for line in open(path, encoding="utf-8"):
        if (m := sample.match(line.rstrip("\n"))) and m.group(1).startswith("pibench_"):
            found[(m.group(1), tuple(sorted(label.findall(m.group(2)))))] = float(m.group(3))
    return found
written, served = samples(sys.argv[1]), samples(sys.argv[2])
missing = [k for k, v in written.items() if served.get(k) != v]
if not written or missing:
    sys.exit(f"not served as written: {missing[:3]} ({len(missing)} of {len(written)})")
print(f"node_exporter served all {len(written)} samples of the report")
CHECK
