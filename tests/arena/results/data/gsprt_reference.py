#!/usr/bin/python3
"""The generalized SPRT's log-likelihood ratio of pentanomial counts,
computed another way than the arena does, for its tests: by maximum
likelihood of the five outcomes' probabilities under each hypothesis,
without the normal approximation and without a virtual pair.

Reads lines "n0 n1 n2 n3 n4 elo0 elo1" from the file named, or from
standard input, and prints one LLR per line.

Under the hypothesis that a game scores s on average, the most likely
probabilities given the counts n_i (shares q_i) with mean s are
p_i = q_i / (1 + lam (x_i - s)), where lam solves
sum q_i (x_i - s) / (1 + lam (x_i - s)) = 0 and keeps every p_i positive.
The LLR is then sum n_i log(p1_i / p0_i).
"""
import math
import sys

from scipy.optimize import brentq

SCORES = [0.0, 0.25, 0.5, 0.75, 1.0]


def score(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


def most_likely(shares, s):
    d = [x - s for x in SCORES]
    # lam must keep 1 + lam d_i > 0 for every outcome seen.
    low = max((-1.0 / di for di, q in zip(d, shares) if q > 0 and di > 0), default=-1e9)
    high = min((-1.0 / di for di, q in zip(d, shares) if q > 0 and di < 0), default=1e9)
    eps = 1e-12 * (high - low)
    f = lambda lam: sum(q * di / (1 + lam * di) for q, di in zip(shares, d))
    lam = brentq(f, low + eps, high - eps, xtol=1e-15, rtol=1e-15, maxiter=500)
    return [q / (1 + lam * di) for q, di in zip(shares, d)]


def llr(counts, elo0, elo1):
    n = sum(counts)
    shares = [c / n for c in counts]
    p0 = most_likely(shares, score(elo0))
    p1 = most_likely(shares, score(elo1))
    return sum(c * math.log(a / b) for c, a, b in zip(counts, p1, p0) if c > 0)


for line in open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin:
    words = line.split()
    if not words:
        continue
    counts = [int(w) for w in words[:5]]
    print(repr(llr(counts, float(words[5]), float(words[6]))))
