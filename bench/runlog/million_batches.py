#!/usr/bin/env python3
"""Writes a run log of N one-run batches to standard output, for timing the
report on many batches: of one machine (--machines 1), or of N distinct
machines (--machines N). Figures drift slowly with a little noise, seeded.

  python3 bench/runlog/million_batches.py 1000000 1 > /tmp/one.jsonl
  /usr/bin/time -v build/pibench --report /tmp/one.jsonl > /dev/null
"""
import random
import sys
from datetime import datetime, timedelta, timezone


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
    machines = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rng = random.Random(42)
    start = datetime(2020, 1, 1, tzinfo=timezone.utc)
    out = sys.stdout
    head = '{"pibench":"1.1.0","build":{"compiler":"GNU 12.2.0","target":"x86_64 Linux","type":"Release"},'
    tail = (',"copies":1,"result":"correct","wrong_from":null,"stop":null,"disturbed":[],'
            '"system":{"cpu":"AMD EPYC","logical_cpus":2,"os":"Debian GNU/Linux 12","kernel":"Linux 6.1",'
            '"governor":null}}\n')
    for i in range(count):
        when = (start + timedelta(minutes=10 * i)).strftime("%Y-%m-%dT%H:%M:%S+00:00")
        figure = 450000.0 * (1 + 0.01 * rng.gauss(0, 1))
        machine = "box %d" % (i % machines) if machines > 1 else "box"
        out.write('%s"start":"%s","batch":"%s-%08x","run":1,"identifier":"%s","digits":64000,'
                  '"seconds":5,"figure":491520.0,"elapsed":5.3,"precise_figure":%.9g%s'
                  % (head, when, when, i, machine, figure, tail))


if __name__ == "__main__":
    main()
