#!/usr/bin/env python3
"""Changes in short histories through the real report: crafted logs in, changes out.

  short_history_report.py PIBENCH [MACHINES BATCHES AT STEP CV SEED]
      MACHINES rows of BATCHES batches of 5 runs, the batch medians varying
      by CV (log deviation, no drift between batches), each row's level
      multiplied by STEP from batch AT on (counted from 0); defaults 20 24 12
      0.97 0.01 49. Prints how many rows the report finds a change in, how
      many it places within one batch of the step, and in how many the
      change there has an interval holding STEP.
"""
import json
import math
import os
import random
import subprocess
import sys
import tempfile

import crafted_log


def batch_lines(machine, index, level, rng):
    start = f"2026-12-{1 + index // 24:02d}T{index % 24:02d}:00:00+00:00"
    return crafted_log.batch_lines(machine, start, f"{start}-{machine}", level, 0.001, rng)


def main(pibench, machines=20, batches=24, at=12, step=0.97, cv=0.01, seed=49):
    rng = random.Random(seed)
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "log.jsonl")
        with open(path, "w") as log:
            for m in range(machines):
                machine = f"machine {m:02d}"
                for i in range(batches):
                    level = 1000 * math.exp(cv * rng.gauss(0, 1)) * (step if i >= at else 1)
                    log.write("\n".join(batch_lines(machine, i, level, rng)) + "\n")
        out = subprocess.run([pibench, "--report", path, "--format", "json"], capture_output=True, text=True,
                             check=True)
    found = placed = holds = 0
    for row in json.loads(out.stdout)["machines"]:
        changes = row.get("changes") or []
        found += bool(changes)
        # after_batch: the first batch after the change, counted from 0.
        near = [c for c in changes if abs(c["after_batch"] - at) <= 1]
        placed += bool(near)
        holds += any(c["ratio_ci"][0] <= step <= c["ratio_ci"][1] for c in near)
    print(f"{machines} rows of {batches} batches, step {step} after {at}, cv {cv}: "
          f"found {found}, placed {placed}, interval holds {holds}")


if __name__ == "__main__":
    args = sys.argv[1:]
    kinds = (int, int, int, float, float, int)
    main(args[0], *[kind(a) for kind, a in zip(kinds, args[1:])])
