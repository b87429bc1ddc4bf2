"""The fold angle that compensates the astigmatism of a Z cavity's
Brewster-cut crystal.

A Brewster-cut crystal is astigmatic: its sagittal (x) plane sees another
effective length than its tangential (y) plane. Folding the curved mirrors
with their "thetax" tilt lengthens their sagittal focal length (f / cos theta,
x) and shortens the tangential one (f cos theta, y), which cancels the
crystal's astigmatism at one fold angle. Inside the crystal the compensated
mode is still n times wider in the tangential plane, as refraction at
Brewster's angle widens it: it is the mode whose tangential radius divided
by n equals its sagittal radius, a round beam once a Brewster face has
compressed it again.

The script takes examples/z-cavity.quon, tilts both folding mirrors by the
same angle, sweeps that angle to bracket where the sagittal radius and the
tangential radius over n in the middle of the crystal are equal, and refines
the angle by bisection. At that angle it sweeps the fold separation with Setup.sweep, the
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
# The beam radii are compared at the middle of the crystal.
CRYSTAL = "Crystal"


def tilt(setup, theta):
    for fold in FOLDS:
        setup[fold]["thetax"] = theta


def crystal_radii(setup):
    """Beam radius (mm) of the x plane and of the y plane divided by the
    crystal's index, at the middle of the crystal, from the sampled beam;
    None for both when the cavity has no beam."""
    crystal = next(e for e in setup.report()["elements"] if e["name"] == CRYSTAL)
    middle = crystal["z_mm"] + crystal["length_mm"] / 2
    index = setup[CRYSTAL]["Index"]
    try:
        beam = setup.sample(step_mm=0.05)
    except ValueError:
        return None, None
    return (float(np.interp(middle, beam["z_mm"], beam["wx_mm"])),
            float(np.interp(middle, beam["z_mm"], beam["wy_mm"])) / index)


def main():
    plot_file = sys.argv[1] if len(sys.argv) > 1 else "z_cavity_fold_angle.png"
    setup = quon.load(DESIGN)
    designed = setup[FOLDS[0]]["thetax"]

    # 1. The fold angle from 0 to 0.3 rad: the radii of both planes in the crystal.
    angles = np.linspace(0.0, 0.3, 301)
    radii = []
    for theta in angles:
        tilt(setup, theta)
        radii.append([math.nan if w is None else w for w in crystal_radii(setup)])
    radii = np.array(radii)
    mismatch = radii[:, 0] - radii[:, 1]
    crossing = np.flatnonzero(np.sign(mismatch[:-1]) * np.sign(mismatch[1:]) < 0)
    if crossing.size == 0:
        sys.exit("no fold angle between 0 and 0.3 rad gives equal radii in the crystal")
    lo, hi = angles[crossing[0]], angles[crossing[0] + 1]
    print("the radii cross between %.3f and %.3f rad" % (lo, hi))

    # 2. Bisection to the angle of equal radii.
    def difference(theta):
        tilt(setup, theta)
        wx, wy = crystal_radii(setup)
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
    wx, wy = crystal_radii(setup)
    print("fold angle: %.6f rad = %.4f deg (the design file has %.5f rad)"
          % (theta, math.degrees(theta), designed))
    print("beam radii in the middle of the crystal: x %.6f mm, y %.6f mm (%.6f mm over n)"
          % (wx, wy * setup[CRYSTAL]["Index"], wy))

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
    left.plot(angles, radii[:, 0] * 1e3, label="x (sagittal)")
    left.plot(angles, radii[:, 1] * 1e3, label="y (tangential) / n")
    left.axvline(theta, color="grey", linestyle=":")
    left.set_xlabel("fold angle (rad)")
    left.set_ylabel("beam radius in the crystal (um)")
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
