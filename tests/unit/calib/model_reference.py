#!/usr/bin/env python3
"""Reference computation of the sensor heat-balance model, kept apart from the C++ code.

Written from the model's description alone: the component tables below are the published rows
pasted as text and parsed here, and every step is spelled out again in Python. Single-precision
stores go through struct packing (round to nearest), everything in between is Python's double.
Python's math.exp/log/sqrt stand in for the C library's; the wrappers turn their exceptions into
the IEEE results (NaN, -inf, inf) so that broken inputs run through as in C.

Run it to print the expected values that model_test.cpp holds:  python3 model_reference.py
It first checks itself against the pure-air example and stops if that does not hold.
"""

import math
import struct
import sys

# Volume-weighted columns. row | R | l1@1 | l0@1 | l1@20 | l0@20 | m1@1 | m0@1 | m1@20 | m0@20
VOLUME_TABLE = """
1 | 0.00287 | 7.54e-5 | 0.00338 | 7.63e-5 | 0.00443 | 4.589e-8 | 4.447e-6 | 4.589e-8 | 4.447e-6
2 | 0.00518 | 0.0001457 | -0.00915 | 0.0001396 | -0.00567 | 2.971e-8 | 2.089e-6 | 2.866e-8 | 2.679e-6
3 | 0.00186 | 0.0001336 | -0.02194 | 0.0001185 | -0.01422 | 2.478e-8 | 7.764e-7 | 1.915e-8 | 3.729e-6
4 | 0.00275 | 0.0001458 | -0.0221 | 0.0001414 | -0.0182 | 2.807e-8 | 8.965e-7 | 2.079e-8 | 4.0866e-6
5 | 0.0407 | 0.00044 | 0.0445 | 0.0004444 | 0.04789 | 1.921e-8 | 3.0986e-6 | 1.919e-8 | 3.0957e-6
6 | 0.00189 | 7.622e-5 | -0.006181 | 7.139e-5 | -0.003006 | 4.523e-8 | 1.323e-6 | 3.504e-8 | 5.522e-6
7 | 0.00297 | 6.17e-5 | 0.00659 | 6.17e-5 | 0.00659 | 4.024e-8 | 5.513e-6 | 3.823e-8 | 6.608e-6
8 | 0.00287 | 6.44e-5 | 0.006454 | 6.09e-5 | 0.008246 | 3.891e-8 | 6.143e-6 | 3.824e-8 | 6.676e-6
9 | 0.0029 | 7.54e-5 | 0.00338 | 7.63e-5 | 0.00443 | 4.6e-8 | 4.578e-6 | 4.396e-8 | 5.259e-6
10 | 0.00452 | 0.0001014 | -0.0144 | 0.0001005 | -0.0144 | 4.069e-8 | -3.073e-6 | 4.738e-8 | -7.114e-6
11 | 0.00145 | 0.0001267 | -0.022 | 0.0001267 | -0.022 | 2.359e-8 | 5.825e-7 | 2.359e-8 | 5.825e-6
12 | 0.00108 | 0.0001258 | -0.024 | 0.0001258 | -0.024 | 2.285e-8 | -2.62e-8 | 1.126e-8 | 6.8e-6
13 | 0.00091 | 0.0001309 | -0.0289 | 0.0001309 | -0.0289 | 2.186e-8 | -2.9e-8 | 2.186e-8 | -2.9e-8
14 | 0.00078 | 0.0001253 | -0.0287 | 0.0001113 | -0.0287 | 2.014e-8 | -1.823e-7 | -3.124e-8 | 3.07e-5
15 | 0.000656 | 0.0001212 | -0.029 | 9.7e-5 | -0.011 | 1.84e-8 | -2.09e-8 | 1.84e-8 | 3e-6
16 | 0.0006 | 0.0001 | -0.02 | 0.0001 | -0.02 | 1.48e-8 | 7.53e-7 | 1.48e-8 | 7.53e-7
17 | 0.0006 | 0.0001 | -0.02 | 0.0001 | -0.02 | 1.4e-8 | 7e-7 | 1.4e-8 | 7e-7
18 | 0.00295 | 0.0001519 | -0.0259 | 0.0001374 | -0.0183 | 3.087e-8 | 1.04e-6 | 2.93e-8 | 2.1e-6
19 | 0.00197 | 0.0001382 | -0.0258 | 0.0001337 | -0.022 | 2.635e-8 | 9.19e-7 | 2.335e-8 | 2.99e-6
20 | 0.0015 | 0.00014 | -0.03 | 0.00013 | -0.03 | 2.6e-8 | 1e-7 | 2.6e-8 | 1e-7
"""

# Mass-weighted columns. row | r | c1@1 | c0@1 | c2@1 | c1@20 | c0@20 | c2@20; an r written as
# "a/b" is a for the columns at 1 and b for those at 20, "a/b/c" gives c1 at 20 its own c.
MASS_TABLE = """
1 | 0.00287 | 7e-5 | 0.988 | 0 | -0.00144 | 1.305 | 2e-6
2 | 0.00518/0.0052 | 0.002908 | 1.3763 | 0 | 0.002238 | 1.6979 | 0
3 | 0.0019 | 0.004423 | 0.3593 | 0 | -0.0009643 | 2.8357 | 0
4 | 0.00275 | 0.0040844 | 0.5523 | 0 | 0.0010321 | 1.8986 | 0
5 | 0.0413 | 0.002303 | 13.589 | 0 | 0.001983 | 13.739 | 0
6 | 0.0019 | 0.000913 | 0.5767 | 0 | -0.000182 | 1.0644 | 0
7 | 0.00297 | -0.00018 | 1.062 | 4e-7 | -0.0074 | 1.218 | 9e-7
8 | 0.00287 | -0.00022 | 1.073 | 4e-7 | -0.00069 | 1.208 | 8e-7
9 | 0.0029 | 5.699e-5 | 0.9903 | 0 | -0.0001416 | 1.083 | 0
10 | 0.00452 | 0.0002 | 1.908 | 0 | -0.00276 | 3.979 | 0
11 | 0.00145 | 0.00332 | 0.763 | 0 | 0.00332 | 0.763 | 0
12 | 0.00108 | 0.00332 | 0.763 | 0 | 0.00332 | 0.763 | 0
13 | 0.00091 | 0.003316 | 0.832 | 0 | 0.003316 | 0.832 | 0
14 | 0.00078/0.00078/0.00091 | 0.003314 | 0.835 | 0 | 0.003314 | 0.835 | 0
15 | 0.000656 | 0.003312 | 0.838 | 0 | 0.003312 | 0.84 | 0
16 | 0.0006 | 0.0031 | 0.839 | 0 | 0.0031 | 0.84 | 0
17 | 0.0006 | 0.0031 | 0.82 | 0 | 0.0031 | 0.82 | 0
18 | 0.00295 | 0.00336 | 0.549 | 0 | 0.00176 | 1.28 | 0
19 | 0.00197 | 0.00349 | 0.506 | 0 | 0.00013 | 2.035 | 0
20 | 0.0015 | -1.18 | 170 | 0.002 | -1.18 | 170 | 0.002
"""

VISIT = [1, 2, 3, 11, 12, 13, 14, 15, 16, 17, 18, 20, 19, 4, 5, 6, 7, 8, 10, 9]
VOLUME_COLS = ["R", "l1_1", "l0_1", "l1_20", "l0_20", "m1_1", "m0_1", "m1_20", "m0_20"]
MASS_COLS = ["c1_1", "c0_1", "c2_1", "c1_20", "c0_20", "c2_20"]


def rows(text):
    for line in text.strip().splitlines():
        cells = [c.strip() for c in line.split("|")]
        yield int(cells[0]), cells[1:]


VOLUME = {row: dict(zip(VOLUME_COLS, map(float, cells))) for row, cells in rows(VOLUME_TABLE)}
MASS = {}
for row, cells in rows(MASS_TABLE):
    r = [float(v) for v in cells[0].split("/")]
    r1 = r[0]
    r20 = r[1] if len(r) > 1 else r1
    r20c1 = r[2] if len(r) > 2 else r20
    divisors = {"c1_1": r1, "c0_1": r1, "c2_1": r1, "c1_20": r20c1, "c0_20": r20, "c2_20": r20}
    MASS[row] = {col: (float(v), divisors[col]) for col, v in zip(MASS_COLS, cells[1:])}


def f(x):
    """Round to single precision."""
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def div(a, b):
    try:
        return a / b
    except ZeroDivisionError:
        if a == 0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)


def ln(x):
    if math.isnan(x):
        return x
    if x == 0:
        return -math.inf
    if x < 0:
        return math.nan
    return math.log(x)


def ex(x):
    try:
        return math.exp(x)
    except OverflowError:
        return math.inf


def root(x):
    if math.isnan(x) or x < 0:
        return math.nan
    return math.sqrt(x)


def power(x, y):
    return ex(y * ln(x))


# Single-precision constants of the sensor and the correlations.
L, L2, DIA = f(0.04), f(0.034), f(0.007)
WALL_LAMBDA, WALL_THICK, Q0, H = f(14.6), f(0.0003), f(0.3), f(0.054)
EXP_A, EXP_B = f(1.5), f(0.15)
PI_LIKE, GRAVITY, PROFILE = 3.1428, 9.8, 0.842  # doubles
LAMINAR = (0.25, f(0.6), f(0.38))
TURBULENT = (f(0.023), f(0.8), f(0.37))
SLOW = (0.5, 0.5, f(0.38))


def mixture(percent):
    s = {c: 0.0 for c in VOLUME_COLS + MASS_COLS}
    last = VISIT[-1]
    for row in VISIT:
        x = f(percent.get(row, 0.0) * 0.01)
        for col in VOLUME_COLS:
            a = VOLUME[row][col]
            if a != 0:
                s[col] = f(s[col] + x * a)
        for col in MASS_COLS:
            a, r = MASS[row][col]
            inv = 1.0 / r
            if row == last:
                s[col] = f((s[col] + x * a * inv) * s["R"]) if a != 0 else f(s[col] * s["R"])
            elif a != 0:
                s[col] = f(s[col] + x * a * inv)
    return s


def at_pressure(s, p):
    def lin(a, b):
        return f(((b - a) * p + 20 * a - b) * (1.0 / 19.0))

    return {
        name: lin(s[name + "_1"], s[name + "_20"])
        for name in ["l1", "l0", "m1", "m0", "c1", "c0", "c2"]
    }


def model(percent, tg, ts, rth, dtd, kt, dmm, p, kv, trace=None):
    """All arguments are the single-precision values the program holds (dmm a whole number)."""
    t = trace if trace is not None else {}
    s = mixture(percent)
    g_ = at_pressure(s, p)
    R = s["R"]
    t["R"] = R
    t.update(g_)

    x_wall = f(ts - dtd)
    g = (ts - tg) - (x_wall - tg) * kt - dtd
    t["guard"] = False
    if not g >= 0.3:
        ts = f(ts + dtd + 0.32)
        t["guard"] = True
    tw = f(ts - dtd)
    tf = f(tg - (tw - tg) * kt)
    dt = tw - tf
    thf, thw = tf + 273, tw + 273
    q = f(Q0 - div(dt, rth))
    t.update(Tw=tw, Tf=tf, Q=q)

    lf = f(g_["l1"] * thf + g_["l0"])
    lw = f(g_["l1"] * thw + g_["l0"])
    mf = f(g_["m1"] * thf + g_["m0"])
    mw = f(g_["m1"] * thw + g_["m0"])
    cf = f(1000 * (g_["c1"] * thf + g_["c0"] + g_["c2"] * thf * thf))
    cw = f(1000 * (g_["c1"] * thw + g_["c0"] + g_["c2"] * thw * thw))
    rho = f(div(p, thf * R))
    prf = f(div(mf * cf, lf))
    prw = f(div(mw * cw, lw))
    t.update(lf=lf, mf=mf, cf=cf, rho=rho, Prf=prf, Prw=prw)

    alpha = f(div(q, PI_LIKE * DIA * L * dt))
    k = f(root(root(div(prf, prw))))
    ra = f(div(GRAVITY * cf * dt * L * L * L * rho * rho, mf * lf * thf))
    cn, nn = (f(0.76), 0.25) if ra >= 1000 else (f(0.15), f(0.33))
    an = f(power(ra, nn) * (div(lf, L) * cn) * k)
    nu = f(div((alpha - an) * DIA, lf))
    t.update(alpha=alpha, K=k, Ra=ra, Cn=cn, an=an, Nu=nu, passes=[])

    c, m, n = LAMINAR
    count = 1
    pn = re = math.nan
    while True:
        pn = f(power(prf, n))
        if not nu > 0:
            t["result"] = math.nan
            return math.nan
        re = f(power(div(nu, c * pn * k), 1.0 / m))
        t["passes"].append((c, m, n, re))
        if re > 200000:
            if (c, m, n) == TURBULENT:
                break
            c, m, n = TURBULENT
            count += 1
            continue
        if re >= 1000:
            break
        c, m, n = SLOW
        count += 1
        if count > 2:
            break
    t["final"] = (c, m, n)

    mass_flux = f(div(re * mf, DIA))
    if not alpha > 0:
        t["result"] = kv * mass_flux
        return kv * mass_flux

    sq = root(div(alpha, WALL_LAMBDA * WALL_THICK))
    ml = f(sq * L)
    ml2 = f(sq * L2)
    e1 = f(div(1, 2 * ml))
    e2 = f(DIA / (4 * L))
    if ml < 10:
        e = ex(ml)
        ch = f((1 / e + e) * 0.5)
        sh = f((e - 1 / e) * 0.5)
        cth = f(div(ch, sh))
        e_2 = ex(ml2)
        th = f((e_2 - 1 / e_2) / (1 / e_2 + e_2))
        e1 = f(div(1, (cth + th) * ml))
        e2 = f((1 - div(1, th * sh + ch)) * DIA / (4 * L))
    a2 = f(div((1 - e1) * q, PI_LIKE * DIA * L * dt * (1 + e2)))
    nu2 = f(div((a2 - an) * DIA, lf))
    re2 = f(power(div(nu2, c * pn * k), 1.0 / m))
    v = f(div(re2 * mf, DIA * rho))
    t.update(mL=ml, E1=e1, E2=e2, a2=a2, Nu2=nu2, Re2=re2, v=v)

    dm = f(dmm * 0.001)
    qq = f(div(2 * H, dm))
    F = power(1 - power(1 - qq, EXP_A), EXP_B)
    vm = f(div(PROFILE * v, F))
    t.update(F=F, vm=vm, result=kv * vm)
    return kv * vm


def self_check():
    air = {1: f(100)}
    want = {
        f(25.74): 0.8559507727622986,
        f(24.84): 1.5295276641845703,
        f(23.7): 2.868755578994751,
        f(23.31): 3.6600606441497803,
        f(23.13): 4.1239705085754395,
    }
    for ts, value in want.items():
        t = {}
        got = model(air, f(20), ts, f(100), 0.0, 0.0, 200, f(1), f(1), t)
        if got != value:
            sys.exit(f"reference does not reproduce the air example at {ts}: {got!r}")
    t = {}
    model(air, f(20), f(25.74), f(100), 0.0, 0.0, 200, f(1), f(1), t)
    if t["passes"][0][3] != 716.6762084960938:
        sys.exit("reference: first-pass Reynolds number of the air example is off")


def cxx(x):
    if math.isnan(x):
        return "kNaN"
    return repr(x)


# Natural gas: methane, ethane, propane, nitrogen, carbon dioxide (grid rows 2, 4, 3, 8, 6).
NATURAL_GAS = {2: f(92.5), 4: f(3.2), 3: f(1.1), 8: f(1.9), 6: f(1.3)}
# Every row with a share of its own, summing to 100.
ALL_ROWS = {row: f(v) for row, v in zip(range(1, 21), [
    20, 30, 4, 5, 2, 3, 1.5, 6, 7, 2.5, 1, 0.5, 0.25, 0.25, 0.5, 0.5, 1, 2, 3, 9.5])}


# Mixtures whose result changes in the last bit when the sums are formed another way (the last
# two rows visited the other way round, or x·(a/r) for (x·a)·(1/r)): found by a search over
# random mixtures. Gas 20, sensor 24.5, Rth 100, 200 mm, Kv 1.
ROUNDING_SENSITIVE = [
    (3, {11: 15.38, 10: 20.51, 14: 19.23, 17: 2.56, 6: 15.38, 9: 26.92}),
    (12, {7: 9.76, 10: 18.9, 3: 9.15, 12: 23.17, 17: 19.51, 15: 19.51}),
    (3, {9: 10.24, 10: 22.83, 5: 9.45, 20: 26.77, 12: 9.45, 13: 21.26}),
]


def print_cases():
    print("// natural gas: {pressure, gas temp, sensor temp, expected}")
    print("// sensor: Rth 100, dTd 0.12, kT 0.015, 150 mm, Kv 1.02")
    for p in [1, 4.5, 10.5, 20, 30]:
        for tg, ts in [(20, 23.7), (15.5, 17.25), (20, 21.1), (-10, -9.2)]:
            v = model(NATURAL_GAS, f(tg), f(ts), f(100), f(0.12), f(0.015), 150, f(p), f(1.02))
            print(f"{{{p}F, {tg}F, {ts}F, {cxx(v)}}},")
    print("// every row: {pressure, sensor temp, expected}; gas 20, Rth 80, dTd 0, kT 0, 200 mm, Kv 1")
    for p in [1, 7, 20]:
        for ts in [25.74, 23.13]:
            v = model(ALL_ROWS, f(20), f(ts), f(80), 0.0, 0.0, 200, f(p), f(1))
            print(f"{{{p}F, {ts}F, {cxx(v)}}},")
    print("// rounding-sensitive mixtures: {pressure, shares, expected}")
    for p, comp in ROUNDING_SENSITIVE:
        v = model({r: f(x) for r, x in comp.items()}, f(20), f(24.5), f(100), 0.0, 0.0, 200, f(p),
                  f(1))
        shares = ", ".join(f"{{{r}, {x}F}}" for r, x in comp.items())
        print(f"{{{p}F, {{{shares}}}, {cxx(v)}}},")
    print("// half air, half row j: {row, pressure, expected}; gas 20, sensor 24.5, Rth 100, 200 mm")
    for row in range(2, 21):
        for p in [1, 20]:
            comp = {1: f(50), row: f(50)}
            v = model(comp, f(20), f(24.5), f(100), 0.0, 0.0, 200, f(p), f(1))
            print(f"{{{row}, {p}F, {cxx(v)}}},")


# name, shares {row: percent}, gas temp, sensor temp, Rth, dTd, kT, diameter mm, pressure, Kv
EDGE_CASES = [
    ("air, one pass", {1: 100}, 20, 24.84, 100, 0, 0, 200, 1, 1),
    ("air, slow second pass", {1: 100}, 20, 25.74, 100, 0, 0, 200, 1, 1),
    ("propane, turbulent then in range", {3: 100}, 20, 20.38, 100, 0, 0, 200, 1, 1),
    ("propane, turbulent twice", {3: 100}, 20, 20.35, 100, 0, 0, 200, 1, 1),
    ("hydrogen, weak natural convection", {5: 100}, 20, 25.74, 100, 0, 0, 200, 1, 1),
    ("air at 0.1 bar, weak natural convection", {1: 100}, 20, 25.74, 100, 0, 0, 200, 0.1, 1),
    ("air, long wall", {1: 100}, 20, 21, 100, 0, 0, 200, 1, 1),
    ("air, guard lifts", {1: 100}, 20, 20.3, 100, 0, 0, 200, 1, 1),
    ("air, guard with correction lifts", {1: 100}, 20, 20.5, 100, 0.1, 0.5, 200, 1, 1),
    ("air, guard with correction holds", {1: 100}, 20, 21.5, 100, 1, 0.35, 200, 1, 1),
    ("air, sensor below gas", {1: 100}, 20, 10, 100, 0, 0, 200, 1, 1),
    ("air, no forced convection left", {1: 100}, 5, 30, 100, 0, 0, 200, 1, 1),
    ("air, 109 mm", {1: 100}, 20, 25.74, 100, 0, 0, 109, 1, 1),
    ("air, 108 mm", {1: 100}, 20, 25.74, 100, 0, 0, 108, 1, 1),
    ("air, 100 mm", {1: 100}, 20, 25.74, 100, 0, 0, 100, 1, 1),
    ("air, diameter not read", {1: 100}, 20, 25.74, 100, 0, 0, 0, 1, 1),
    ("air and vapour", {1: 60, 9: 40}, 20, 24.84, 100, 0, 0, 200, 1, 1),
]


def print_edge_cases():
    print("// edge cases: name, shares, gas, sensor, Rth, dTd, kT, mm, bar, Kv, expected")
    for name, comp, tg, ts, rth, dtd, kt, dmm, p, kv in EDGE_CASES:
        t = {}
        v = model({r: f(x) for r, x in comp.items()}, f(tg), f(ts), f(rth), f(dtd), f(kt), dmm,
                  f(p), f(kv), t)
        shares = ", ".join(f"{{{r}, {x}F}}" for r, x in comp.items())
        print(f'{{"{name}", {{{shares}}}, {tg}F, {ts}F, {rth}F, {dtd}F, {kt}F, {dmm}, {p}F, '
              f'{kv}F, {cxx(v)}}},')
        print("//   ", {k: t.get(k) for k in ["guard", "Ra", "Cn", "passes", "final", "mL", "E1",
                                              "E2", "Tw", "F"]})


def print_trace(label, percent, *args):
    t = {}
    model(percent, *args, t)
    print(label, {k: v for k, v in t.items()})


if __name__ == "__main__":
    self_check()
    print_cases()
    print_edge_cases()
    if "--trace" in sys.argv:
        print_trace("air", {1: f(100)}, f(20), f(25.74), f(100), 0.0, 0.0, 200, f(1), f(1))
