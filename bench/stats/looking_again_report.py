#!/usr/bin/env python3
"""Looking again through the real report: crafted logs in, verdicts out.

  looking_again_report.py PIBENCH looks SEQUENCES PHI CV APART MOST
      two machines (A `apart` faster than B), batches of 5 runs whose
      medians drift as AR(1); the report after every new batch a side from
      4 up to MOST, stopping at the first `slower` or `faster`.
  looking_again_report.py PIBENCH fleet MACHINES BATCHES CV
      machines of the same pace in one report with its default reference:
      how many are called different.
"""
import json
import math
import os
import random
import subprocess
import sys
import tempfile

import crafted_log

DIFFERENT = ("slower", "faster")


def batch_lines(machine, index, level, rng):
    start = f"2026-12-{1 + index // 1440:02d}T{index // 60 % 24:02d}:{index % 60:02d}:00+00:00"
    return crafted_log.batch_lines(machine, start, f"{start}-{machine}{index}", level, 0.002, rng)


def verdicts(pibench, path):
    out = subprocess.run([pibench, "--report", "--format", "json", path], capture_output=True, text=True, check=True)
    return [m["verdict"] for m in json.loads(out.stdout)["machines"]]


def looks(pibench, sequences, phi, cv, apart, most):
    rng = random.Random(40)
    innovation = cv * math.sqrt(1 - phi * phi)
    called, by_10, first = 0, 0, []
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "log.jsonl")
        for _ in range(sequences):
            drift = {"A": rng.gauss(0, cv), "B": rng.gauss(0, cv)}
            with open(path, "w") as log:
                for n in range(1, most + 1):
                    for machine, pace in (("A", 1 + apart), ("B", 1.0)):
                        drift[machine] = phi * drift[machine] + innovation * rng.gauss(0, 1)
                        log.write("\n".join(batch_lines(machine, n, 1000 * pace * math.exp(drift[machine]), rng)) + "\n")
                    log.flush()
                    if n < 4 or not any(v in DIFFERENT for v in verdicts(pibench, path)):
                        continue
                    called += 1
                    by_10 += n <= 10
                    first.append(n)
                    break
    first.sort()
    median = first[len(first) // 2] if first else 0
    print(f"phi {phi} cv {cv} apart {apart}: {called} of {sequences} called different by {most} a side, "
          f"{by_10} by 10; median first call {median}")


def fleet(pibench, machines, batches, cv):
    rng = random.Random(40)
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "log.jsonl")
        with open(path, "w") as log:
            for m in range(machines):
                for n in range(batches):
                    level = 1000 * math.exp(cv * rng.gauss(0, 1))
                    log.write("\n".join(batch_lines(f"M{m:03d}", n, level, rng)) + "\n")
        v = verdicts(pibench, path)
    print(f"{machines} machines of the same pace, {batches} batches: {sum(x in DIFFERENT for x in v)} of "
          f"{len(v) - 1} called different")


if __name__ == "__main__":
    binary, kind, *args = sys.argv[1:]
    if kind == "looks":
        looks(binary, int(args[0]), float(args[1]), float(args[2]), float(args[3]), int(args[4]))
    else:
        fleet(binary, int(args[0]), int(args[1]), float(args[2]))
