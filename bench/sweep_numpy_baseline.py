"""The yardstick of Setup.sweep: the same sweep written the straightforward
way in NumPy, vectorised over the values.

The reference cavity of the benchmarks (bench/referencecavity.h, the short
version) is swept over the length d of its first propagation. The element
matrices are taken from quon itself (each element alone as an open path: its
system matrix is its own matrix), the swept one is [[1, d], [0, 1]]; the round
trip E1 E2 E3 E4 E5 E6 E5 E4 E3 E2 E1 E0 is multiplied left to right from the
unit matrix with whole arrays, for both planes, and the eigen beam radius is
formed from the round trip as the core forms it. The results are the core's
to the last bit, which python_bench.py checks, so both sides do the same work.
"""

import numpy as np

import quon

# The short reference cavity: a tilted folding mirror and a Brewster plate,
# stable in both planes; the module's names of its elements.
REFERENCE_ELEMENTS = [
    ("Flat End Mirror", {}),
    ("Propagation", {"d": 100.0}),
    ("Curved Mirror", {"f": 75.0, "thetax": 0.1}),
    ("Propagation", {"d": 60.0}),
    ("Brewster Plate", {"Index": 1.5, "Plane": 0.0, "Thickness": 5.0}),
    ("Propagation", {"d": 40.0}),
    ("Curved End Mirror", {"ROC": 200.0}),
]
WAVELENGTH_UM = 1.0
SWEPT = "Propagation1:d"  # element 1


def reference_cavity():
    return quon.Setup(configuration="linear", wavelength_um=WAVELENGTH_UM,
                      elements=REFERENCE_ELEMENTS)


def element_matrices(plane):
    """The 2x2 matrix of every element of the cavity, for one plane."""
    return [quon.Setup(configuration="open", wavelength_um=WAVELENGTH_UM,
                       elements=[element]).system_matrix(plane)
            for element in REFERENCE_ELEMENTS]


def sweep(d):
    """Per value of d: half traces, stability and eigen beam radii (mm)."""
    lam = WAVELENGTH_UM * 0.001
    out = {"value": d}
    ones = np.ones_like(d)
    zeros = np.zeros_like(d)
    for plane in ("x", "y"):
        e = element_matrices(plane)
        e1 = (ones, d, zeros, ones)  # the swept propagation
        fixed = {k: tuple(float(v) for v in e[k].ravel()) for k in (0, 2, 3, 4, 5, 6)}
        factors = [e1, fixed[2], fixed[3], fixed[4], fixed[5], fixed[6],
                   fixed[5], fixed[4], fixed[3], fixed[2], e1, fixed[0]]
        A, B, C, D = ones, zeros, zeros, ones
        for fa, fb, fc, fd in factors:
            A, B, C, D = A * fa + B * fc, A * fb + B * fd, C * fa + D * fc, C * fb + D * fd
        x = (A + D + 2.0) / 4.0
        stable = (x >= 0.0) & (x <= 1.0)
        with np.errstate(all="ignore"):
            # The eigen beam parameter q0 = 1 / (u + iv) of the round trip,
            # and its radius; no beam (Im q zero or not a number) is NaN.
            u = (A - D) / (-2.0) / B
            v = -np.sqrt(1.0 - (A + D) * (A + D) / 4.0) / B
            n = u * u + v * v
            re = (1.0 * u + 0.0 * v) / n
            im = (0.0 * u - 1.0 * v) / n
            s = re * re + im * im
            w = np.where(im > 0.0, np.sqrt(s * lam / im / 1.0 / np.pi),
                         np.where(im < 0.0, np.sqrt(s * (-lam) / im / 1.0 / np.pi), np.nan))
        out["half_trace_" + plane] = (A + D) / 2.0
        out["stable_" + plane] = stable
        out["w_%s_mm" % plane] = np.where(stable, w, np.nan)
    return out
