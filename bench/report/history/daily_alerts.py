#!/usr/bin/env python3
"""A fleet's daily alert, simulated through the real report.

Each night a machine logs some batches (batch medians 1 % apart, drifting
as AR(1) with correlation phi); each morning at 07:00 UTC the cron line
runs `pibench --report --fail-on-change <24 hours ago>` over the log so far
and the mornings that exit 3 are counted.

  daily_alerts.py PIBENCH            the proof: steps, then steady nights
  daily_alerts.py PIBENCH --quick    a few seconds: fails when an alert is
                                     missed, repeated or false
"""
import datetime
import json
import os
import random
import subprocess
import sys
import tempfile

DAY = datetime.datetime(2026, 1, 1, tzinfo=datetime.timezone.utc)


def stamp(t):
    return t.strftime("%Y-%m-%dT%H:%M:%S+00:00")


def line(start, batch, run, figure):
    return json.dumps({"pibench": "1.1.0", "start": stamp(start), "batch": batch, "run": run,
                       "identifier": "host", "digits": 2000, "copies": 1, "precise_figure": figure,
                       "elapsed": 1.0, "result": "correct", "disturbed": []})


def mornings(pibench, nights, per_night, step, step_night, phi, seed, workdir):
    """The mornings (nights counted from 1) whose report exited 3."""
    rng = random.Random(seed)
    path = os.path.join(workdir, f"log-{seed}.jsonl")
    drift, alerted = 0.0, []
    with open(path, "w") as log:
        for night in range(1, nights + 1):
            for b in range(per_night):
                # Stationary AR(1) with a deviation of 1 % a batch.
                drift = phi * drift + rng.gauss(0, 0.01 * (1 - phi * phi) ** 0.5)
                level = 1e5 * (1 - step if night >= step_night else 1) * (2.718281828 ** drift)
                start = DAY + datetime.timedelta(days=night, hours=2, minutes=20 * b)
                name = f"{stamp(start)}-{seed}-{night}-{b}"
                for run in range(1, 4):
                    log.write(line(start + datetime.timedelta(seconds=2 * run), name, run,
                                   level * (1 + rng.gauss(0, 0.001))) + "\n")
            log.flush()
            morning = DAY + datetime.timedelta(days=night, hours=7)
            since = (morning - datetime.timedelta(hours=24)).strftime("%Y-%m-%dT%H:%M:%SZ")
            status = subprocess.run([pibench, "--report", "--fail-on-change", since, path],
                                    stdout=subprocess.DEVNULL).returncode
            if status not in (0, 3):
                sys.exit(f"pibench --report exited {status}")
            if status == 3:
                alerted.append(night)
                if os.environ.get("SHOW_ALERTS"):
                    subprocess.run([pibench, "--report", path])
    return alerted


def main():
    pibench, quick = sys.argv[1], "--quick" in sys.argv
    with tempfile.TemporaryDirectory() as workdir:
        if quick:
            failures = []
            for per_night, seed in ((1, 11), (2, 12), (3, 13)):
                got = mornings(pibench, 26, per_night, 0.10, 16, 0.0, seed, workdir)
                if len(got) != 1 or not 16 <= got[0] <= 19:
                    failures.append(f"{per_night} a night: alerts on mornings {got}, want one of 16 to 19")
            # The quota history's first 16 batches: 8 idle, 8 held to 95 %.
            quota = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../docs/history-quota.jsonl")
            with open(quota) as f:
                first = "".join(f.readlines()[:80])
            done = subprocess.run([pibench, "--report", "--fail-on-change", "2026-12-11", "-"], input=first,
                                  capture_output=True, text=True)
            if done.returncode != 3 or "(the latest 8 batches, cpu share): slower by 10." not in " ".join(done.stdout.split()):
                failures.append(f"the quota history: status {done.returncode}, report:\n{done.stdout}")
            for line_ in failures:
                print(line_)
            sys.exit(1 if failures else 0)
        print("| batches a night | step | phi | mornings that alerted (step on night 21) |")
        print("|---|---|---|---|")
        seed = 100
        for per_night in (1, 2, 3):
            for step in (0.10, 0.05):
                for phi in (0.0, 0.3):
                    seed += 1
                    got = mornings(pibench, 40, per_night, step, 21, phi, seed, workdir)
                    print(f"| {per_night} | {step:.0%} | {phi} | {got} |")
        print()
        steady = int(os.environ.get("STEADY_SERIES", "3"))
        print(f"| phi | steady nights (2 a night) | false alerts | per machine and year |")
        print("|---|---|---|---|")
        for phi in (0.0, 0.3, 0.5):
            alerts = 0
            for s in range(steady):
                seed += 1
                alerts += len(mornings(pibench, 180, 2, 0.0, 10**9, phi, seed, workdir))
            print(f"| {phi} | {steady} x 180 | {alerts} | {alerts / (steady * 180 / 365):.2f} |")


if __name__ == "__main__":
    main()
