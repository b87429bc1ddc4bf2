"""The fold angle that makes the mode of a Z cavity equally tight in both
planes inside its Brewster-cut crystal.

A Brewster-cut crystal is astigmatic: its tangential (x) plane sees another
effective length than its sagittal (y) plane. Tilting the curved folding
mirrors shortens their tangential focal length (f cos theta) and lengthens the
sagittal one (f / cos theta), which cancels the crystal's astigmatism at one
fold angle.

The script takes examples/z-cavity.quon, tilts both folding mirrors by the
same angle, sweeps that angle to bracket where the waists of the two planes
(in the crystal and the gaps beside it) are equal, and refines the angle by
bisection. At that angle it sweeps the fold separation with Setup.sweep, the
usual knob of a Z cavity, to show the range over which the cavity stays
stable in both planes. With matplotlib it writes a plot of both sweeps.

    PYTHONPATH=build/python python3 examples/python/z_cavity_fold_angle.py [PLOT.png]
"""

import math
import os
import sys

import numpy as np

import quon

HERE = os.path.dirname(os.path.abspath(__file__))
DESIGN = os.path.join(HERE, "..", "z-cavity.quon")
FOLDS = ("Fold 1", "Fold 2")
# Between the folding mirrors: the crystal and the gaps on either side of it.
MIDDLE = ("Gap 1", "Crystal", "Gap 2")


def tilt(setup, theta):
    for fold in FOLDS:
        setup[fold]["thetax"] = theta


def middle_waists(setup):
    """Waist radius (mm) of the x and y planes between the folds; None for a
    plane without a waist there (or a cavity without a beam)."""
    waists = {"x": None, "y": None}
    for element in setup.report()["elements"]:
        if element["name"] in MIDDLE:
            for plane in waists:
                if element["waists"][plane] and waists[plane] is None:
                    waists[plane] = element["waists"][plane]["w_mm"]
    return waists["x"], waists["y"]


def main():
    plot_file = sys.argv[1] if len(sys.argv) > 1 else "z_cavity_fold_angle.png"
    setup = quon.load(DESIGN)
    designed = setup[FOLDS[0]]["thetax"]

    # 1. The fold angle from 0 to 0.3 rad: the waists of both planes.
    angles = np.linspace(0.0, 0.3, 301)
    waists = []
    for theta in angles:
        tilt(setup, theta)
        waists.append([math.nan if w is None else w for w in middle_waists(setup)])
    waists = np.array(waists)
    mismatch = waists[:, 0] - waists[:, 1]
    crossing = np.flatnonzero(np.sign(mismatch[:-1]) * np.sign(mismatch[1:]) < 0)
    if crossing.size == 0:
        sys.exit("no fold angle between 0 and 0.3 rad gives equal waists")
    lo, hi = angles[crossing[0]], angles[crossing[0] + 1]
    print("waists cross between %.3f and %.3f rad" % (lo, hi))

    # 2. Bisection to the angle of equal waists.
    def difference(theta):
        tilt(setup, theta)
        wx, wy = middle_waists(setup)
        return wx - wy

    f_lo = difference(lo)
    while hi - lo > 1e-10:
        mid = (lo + hi) / 2
        f_mid = difference(mid)
        if (f_mid > 0) == (f_lo > 0):
            lo, f_lo = mid, f_mid
        else:
            hi = mid
    theta = (lo + hi) / 2
    tilt(setup, theta)
    wx, wy = middle_waists(setup)
    print("fold angle: %.6f rad = %.4f deg (the design file has %.5f rad)"
          % (theta, math.degrees(theta), designed))
    print("waists between the folds: x %.6f mm, y %.6f mm" % (wx, wy))

    # 3. At that angle, the fold separation over +-10 mm with Setup.sweep.
    gap = setup["Gap 2"]["d"]
    separations = np.linspace(gap - 10.0, gap + 10.0, 100001)
    sweep = setup.sweep("Gap 2:d", separations)
    stable = sweep["stable_x"] & sweep["stable_y"]
    # The stable zone around the designed separation (a Z cavity has two).
    at = separations.size // 2
    if stable[at]:
        first = at - np.argmin(stable[at::-1]) + 1 if not stable[:at].all() else 0
        last = at + np.argmin(stable[at:]) - 1 if not stable[at:].all() else separations.size - 1
        print("stable in both planes for Gap 2 from %.3f to %.3f mm (designed %.3f mm)"
              % (separations[first], separations[last], gap))
    else:
        print("the designed Gap 2 of %.3f mm is not stable at this angle" % gap)

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("matplotlib is not installed: no plot written, the numbers above are the result")
        return
    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 4))
    left.plot(angles, waists[:, 0] * 1e3, label="x (tangential)")
    left.plot(angles, waists[:, 1] * 1e3, label="y (sagittal)")
    left.axvline(theta, color="grey", linestyle=":")
    left.set_xlabel("fold angle (rad)")
    left.set_ylabel("waist radius between the folds (um)")
    left.legend()
    right.plot(separations, sweep["w_x_mm"] * 1e3, label="x")
    right.plot(separations, sweep["w_y_mm"] * 1e3, label="y")
    right.set_xlabel("Gap 2 (mm)")
    right.set_ylabel("beam radius at the end mirror (um)")
    right.legend()
    fig.tight_layout()
    fig.savefig(plot_file, dpi=120)
    print("plot written to " + plot_file)


if __name__ == "__main__":
    main()
