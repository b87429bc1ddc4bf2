"""The long computations let go of the interpreter's lock: other Python
threads run meanwhile, and several computations may run at once without
mixing up their designs or wavelengths."""

import math
import threading
import time

import numpy as np
import pytest

import quon
from helpers import half_symmetric


def ticks_while(call):
    """How often the main thread's Python loop ran while 'call' ran on
    another thread. A call that keeps the lock lets it run only between
    interpreter switches, and a C++ call that keeps it not even that."""
    started = threading.Event()
    done = threading.Event()
    result = {}

    def work():
        started.set()
        result["value"] = call()
        done.set()

    worker = threading.Thread(target=work)
    worker.start()
    started.wait()
    ticks = 0
    while not done.is_set():
        ticks += 1
        time.sleep(0)
    worker.join()
    return ticks, result["value"]


# Each call takes some tenths of a second, so that the counts are far apart.
@pytest.mark.parametrize("name, call", [
    ("sweep", lambda s: s.sweep("Propagation1:d", np.linspace(50, 250, 1_000_000), threads=1)),
    ("stability_map", lambda s: s.stability_map("Propagation1:d", "Fold:f", 100, 100,
                                                size=1500, threads=1)),
    ("sample", lambda s: s.sample(step_mm=0.0005)),
    ("match", lambda s: quon.match(source={"w0": 0.4, "z": 0}, target={"w0": 0.1, "z": 600},
                                   lenses=[-100, -50, 50, 75, 100, 125, 150, 200, 250, 300],
                                   regions=[(20, 250), (150, 550)], min_spacing=25)),
    ("tolerance", lambda s: quon.tolerance(s, {"Fold:f": ("rel", 0.02), "Propagation1:d": ("abs", 5)},
                                           {"length": (205, 3)}, samples=20000, threads=1)),
])
def test_long_computations_let_other_threads_run(reference_cavity, name, call):
    ticks, _ = ticks_while(lambda: call(reference_cavity))
    assert ticks > 100, name


def test_concurrent_analyses_keep_their_own_wavelengths():
    designs = [half_symmetric(d=100.0, wavelength_um=um) for um in (0.5, 1.0, 2.0, 4.0)]
    expected = [(d.report(), d.sample(step_mm=0.05)["wx_mm"]) for d in designs]
    failures = []

    def check(i):
        for _ in range(20):
            r = designs[i].report()
            w = designs[i].sample(step_mm=0.05)["wx_mm"]
            if r["planes"]["x"]["beam"] != expected[i][0]["planes"]["x"]["beam"] \
                    or not np.array_equal(w, expected[i][1]):
                failures.append(i)

    threads = [threading.Thread(target=check, args=(i,)) for i in range(len(designs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []


def test_two_threads_at_different_wavelengths_get_the_closed_form_radii():
    # A half-symmetric cavity (flat mirror, d, mirror of radius roc): waist
    # on the flat mirror with zR = sqrt(d (roc - d)), w0^2 = lambda zR / pi,
    # and w(z) = w0 sqrt(1 + (z / zR)^2). Only lambda differs between the
    # two designs, so a radius at the other's wavelength is off by
    # sqrt(10.6 / 0.633), about 4.
    d, roc = 100.0, 400.0
    zr = math.sqrt(d * (roc - d))
    wavelengths_um = (0.633, 10.6)
    designs = [half_symmetric(d=d, roc=roc, wavelength_um=um) for um in wavelengths_um]
    start = threading.Barrier(len(designs))
    failures = []

    def check(i):
        lam = wavelengths_um[i] * 1e-3
        w0 = math.sqrt(lam * zr / math.pi)
        start.wait()
        for _ in range(30):
            waist = designs[i].report()["planes"]["x"]["beam"]["w_mm"]
            if waist != pytest.approx(w0, rel=1e-12):
                failures.append((wavelengths_um[i], "waist", waist))
            z = d / 2
            w = designs[i].beam_at(z)["y"]["w_mm"]
            if w != pytest.approx(w0 * math.sqrt(1 + (z / zr) ** 2), rel=1e-12):
                failures.append((wavelengths_um[i], "at z", w))
            s = designs[i].sample(step_mm=0.01)
            want = w0 * np.sqrt(1 + (s["z_mm"] / zr) ** 2)
            for key in ("wx_mm", "wy_mm"):
                if not np.allclose(s[key], want, rtol=1e-11, atol=0):
                    failures.append((wavelengths_um[i], key, np.max(np.abs(s[key] / want - 1))))

    threads = [threading.Thread(target=check, args=(i,)) for i in range(len(designs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []
