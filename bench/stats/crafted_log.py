"""Run-log lines of crafted batches, for the benchmarks that count what the
real report says of them: five runs a batch about its level."""
import json
import math

BASE = {"pibench": "1.1.0", "digits": 32000, "vector_length": 8001, "seconds": 1, "figure": None,
        "copies": 1, "result": "correct", "wrong_from": None, "stop": None}


def batch_lines(machine, start, batch, level, spread, rng):
    """A batch's five lines: runs spread by `spread` about its level; the median keeps it."""
    for run in range(5):
        figure = level * math.exp(spread * rng.gauss(0, 1))
        yield json.dumps(dict(BASE, start=start, batch=batch, run=run + 1, identifier=machine,
                              elapsed=1.0, precise_figure=figure, throughput=figure))
