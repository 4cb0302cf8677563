#!/usr/bin/python3
"""The half-widths of the interval that holds at every look, computed a
second way with SciPy for the fixtures of sequential_test.cpp: the mixture
over effects and scales integrated numerically, and its crossing of 1/alpha
found by root search. Run by hand when the rule changes (python3-scipy).

    python3 tests/stats/sequential_reference.py
"""
import math

from scipy import integrate, optimize, stats

ALPHA = 0.05
MIXTURE = 0.5  # effects in deviations mixed as N(0, 1 / MIXTURE)


def mixture(n, d):
    """The likelihood ratio at mean mu, for n values of mean mu + d and
    deviation 1: effects theta (in deviations) mixed as N(0, 1/MIXTURE),
    scales lambda = 1/sigma by d lambda / lambda on both sides."""
    q = (n - 1) + n * d * d  # squares about mu
    s = n * d  # sum about mu

    def log_alt(theta, lam):
        return ((n - 1) * math.log(lam) - lam * lam * q / 2 + theta * lam * s - n * theta * theta / 2
                + stats.norm.logpdf(theta, scale=1 / math.sqrt(MIXTURE)))

    def log_null(lam):
        return (n - 1) * math.log(lam) - lam * lam * q / 2

    top = -optimize.minimize(lambda v: -log_alt(v[0], math.exp(v[1])), [0.0, -0.5 * math.log(q / n)],
                             method="Nelder-Mead", options={"xatol": 1e-10, "fatol": 1e-12}).fun
    peak = math.sqrt((n - 1) / q)
    alt, _ = integrate.dblquad(lambda theta, lam: math.exp(log_alt(theta, lam) - top), 0, 8 * peak, -12, 12,
                               epsabs=0, epsrel=1e-10)
    null, _ = integrate.quad(lambda lam: math.exp(log_null(lam) - log_null(peak)), 0, 8 * peak,
                             epsabs=0, epsrel=1e-12)
    return math.exp(math.log(alt) + top - math.log(null) - log_null(peak))


for n in (4, 5, 6, 8, 10, 20, 50, 100):
    half = optimize.brentq(lambda d: mixture(n, d) - 1 / ALPHA, 1e-3, 50, xtol=1e-12)
    print(f"    {{{n}, {half:.6f}}},")
