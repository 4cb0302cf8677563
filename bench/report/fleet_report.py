#!/usr/bin/env python3
"""A fleet through the real report: what was planted against what it says.

  fleet_report.py PIBENCH [GROUPS MACHINES BATCHES OFF SEED]
      GROUPS processor types of MACHINES machines each (10 x 160 by
      default), BATCHES hourly batches a machine whose medians are 1 %
      noisy and drift a little; OFF machines of each type 8 % slower than
      it; on the first type a kernel update halfway makes every machine
      10 % slower (one event); on the second, two machines step 5 % each
      at a time of its own. Prints what was planted, the report's fleet
      lines and how many of the planted machines and events it named.
"""
import json
import math
import random
import subprocess
import sys
import tempfile


def fleet(groups, machines, batches, off, rng):
    lines, planted_off, steps = [], set(), set()
    for g in range(groups):
        cpu = f"Type{g}"
        level = 1000 * (1 + 0.3 * g)
        for m in range(machines):
            name = f"t{g}-m{m}"
            own = 0.92 if m < off else 1.0
            if m < off:
                planted_off.add(name)
            step_at = batches // 3 if g == 1 and m in (off, off + 1) else None
            if step_at is not None:
                steps.add(name)
            drift = 0.0
            for b in range(batches):
                drift = 0.3 * drift + rng.gauss(0, 0.01)
                updated = g == 0 and b >= batches // 2
                factor = own * (0.9 if updated else 1) * (0.95 if step_at is not None and b >= step_at else 1)
                start = f"2026-12-{1 + b // 24:02d}T{b % 24:02d}:{m % 60:02d}:00Z"
                lines.append(json.dumps({
                    "pibench": "1.1.0", "identifier": name, "digits": 32000, "batch": f"{name}-{b}",
                    "start": start, "result": "correct", "precise_figure": level * factor * math.exp(drift),
                    "system": {"cpu": cpu, "logical_cpus": 4, "kernel": "6.6.0" if updated else "6.1.0"}}))
    return lines, planted_off, steps


def main():
    pibench = sys.argv[1]
    groups, machines, batches, off, seed = (int(a) for a in (sys.argv[2:] + ["10", "160", "24", "1", "1"][len(sys.argv) - 2:]))
    lines, planted_off, steps = fleet(groups, machines, batches, off, random.Random(seed))
    with tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        log = f.name
    text = subprocess.run([pibench, "--report", log], capture_output=True, text=True,
                          env={"COLUMNS": "100"}).stdout
    report = json.loads(subprocess.run([pibench, "--report", "--format", "json", log], capture_output=True,
                                       text=True).stdout)
    named = {o["machine"] for o in report["fleet"]["off_group"]}
    print(f"planted: {groups} types x {machines} machines, {batches} batches; {len(planted_off)} machines 8 % off "
          f"their type; 1 event (Type0, every machine 10 % slower, kernel 6.1.0 -> 6.6.0); "
          f"{len(steps)} machines of Type1 with a step of their own")
    print(f"report, text at 100 columns: {len(text.splitlines())} lines, widest {max(map(len, text.splitlines()))}")
    print(text, end="")
    print(f"off their group: {len(named & planted_off)} of {len(planted_off)} planted named, "
          f"{len(named & steps)} of {len(steps)} stepped machines named (their current level is off), "
          f"{len(named - planted_off - steps)} steady machines named")
    events = report["fleet"]["events"]
    print(f"events: {len(events)}: " + "; ".join(f'{e["group"]} {e["machines"]} of {e["group_machines"]} '
                                                f'{e["ratio"]:.3f} {e["facts"]}' for e in events))


if __name__ == "__main__":
    main()
