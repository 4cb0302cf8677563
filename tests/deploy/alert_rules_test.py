#!/usr/bin/env python3
"""The documented alerting rules against a simulated nightly fleet.

Each night a machine logs 1 or 2 batches (medians 1 % apart), stepping
10 % slower from one night on; each morning the real report writes its
OpenMetrics, and the gauges of every morning become the input series of
`promtool test rules` over deploy/prometheus/pibench.rules.yml: the pace
alert must fire on exactly one morning, the first to show the step or one
of the three after it, and on no other; the machine no longer measured
must alert two days after its last batch.

  alert_rules_test.py PIBENCH SOURCE_DIR
"""
import datetime
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

NIGHTS, STEP_NIGHT, LAST_NIGHT = 30, 16, 26  # no batch after LAST_NIGHT
DAY = datetime.datetime(2026, 1, 1, tzinfo=datetime.timezone.utc)


def stamp(t):
    return t.strftime("%Y-%m-%dT%H:%M:%S+00:00")


def mornings(pibench, per_night, seed, log_path):
    """Each morning's pibench_new_changes and last batch start, by night."""
    rng = random.Random(seed)
    values = []
    with open(log_path, "w") as log:
        for night in range(1, NIGHTS + 1):
            for b in range(per_night if night <= LAST_NIGHT else 0):
                level = 1e5 * (0.9 if night >= STEP_NIGHT else 1) * (1 + rng.gauss(0, 0.01))
                start = DAY + datetime.timedelta(days=night, hours=2, minutes=20 * b)
                for run in range(1, 4):
                    log.write(json.dumps({
                        "pibench": "1.2.0", "start": stamp(start + datetime.timedelta(seconds=2 * run)),
                        "batch": f"{stamp(start)}-{seed}-{night}-{b}", "run": run, "identifier": "host",
                        "digits": 2000, "copies": 1, "precise_figure": level * (1 + rng.gauss(0, 0.001)),
                        "elapsed": 1.0, "result": "correct", "disturbed": []}) + "\n")
            log.flush()
            out = subprocess.run([pibench, "--report", "--format", "openmetrics", log_path],
                                 capture_output=True, text=True, check=True).stdout
            new = re.search(r'^pibench_new_changes\{[^}]*\} (\S+)$', out, re.M)
            last = re.search(r'^pibench_last_batch_start_timestamp_seconds\{[^}]*\} (\S+)$', out, re.M)
            values.append((float(new.group(1)) if new else None, float(last.group(1)) if last else None))
    return values


def promtool_test(rules, values, workdir, name):
    """`promtool test rules` over the mornings' gauges: promtool's clock starts at 0,
    so the first morning is time 0 and each later one a day on."""
    morning0 = (DAY + datetime.timedelta(days=1, hours=7)).timestamp()
    labels = '{machine="host",digits="2000",copies="1"}'
    host = {"machine": "host", "digits": "2000", "copies": "1"}
    series = lambda xs: " ".join("_" if x is None else repr(x) for x in xs)
    tests = []
    for night, (new, _) in enumerate(values):
        fires = new is not None and new > 0
        tests.append({"eval_time": f"{night}d", "alertname": "PibenchPaceChanged",
                      "exp_alerts": [{"exp_labels": {**host, "severity": "warning"},
                                      "exp_annotations": {"summary": "host changed pace (see pibench_newest_change_ratio)"}}]
                      if fires else []})
    # Not measured: from two days after the last batch, as promtool's clock counts.
    last = max(s for _, s in values if s is not None) - morning0
    for night in range(len(values)):
        fires = night * 86400 - last > 2 * 86400
        tests.append({"eval_time": f"{night}d", "alertname": "PibenchNotMeasured",
                      "exp_alerts": [{"exp_labels": {**host, "severity": "info"},
                                      "exp_annotations": {"summary": "host has no batch in two days"}}]
                      if fires else []})
    test = {"rule_files": [rules], "evaluation_interval": "1d", "tests": [{
        "interval": "1d",
        "input_series": [
            {"series": "pibench_new_changes" + labels, "values": series(v for v, _ in values)},
            {"series": "pibench_last_batch_start_timestamp_seconds" + labels,
             "values": series(None if s is None else s - morning0 for _, s in values)}],
        "alert_rule_test": tests}]}
    path = os.path.join(workdir, f"{name}.yml")
    with open(path, "w") as f:
        json.dump(test, f)  # YAML takes JSON as it is
    return subprocess.run(["promtool", "test", "rules", path], capture_output=True, text=True)


def main():
    pibench, source = sys.argv[1], sys.argv[2]
    if shutil.which("promtool") is None:
        print("promtool not installed (tools/deps.sh installs it): skipped")
        sys.exit(77)
    rules = os.path.abspath(os.path.join(source, "deploy/prometheus/pibench.rules.yml"))
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        for per_night, seed in ((1, 21), (2, 22)):
            values = mornings(pibench, per_night, seed, os.path.join(workdir, f"log{per_night}.jsonl"))
            alerted = [night + 1 for night, (new, _) in enumerate(values) if new]
            if len(alerted) != 1 or not STEP_NIGHT <= alerted[0] <= STEP_NIGHT + 3:
                failures.append(f"{per_night} a night: new changes on mornings {alerted}, want one of "
                                f"{STEP_NIGHT} to {STEP_NIGHT + 3}")
            done = promtool_test(rules, values, workdir, f"night{per_night}")
            if done.returncode != 0:
                failures.append(f"{per_night} a night: promtool test rules failed:\n{done.stdout}{done.stderr}")
    for failure in failures:
        print(failure)
    print(f"{len(failures)} failed" if failures else "the alerting rules fire once a change, at 1 and 2 batches a night")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
