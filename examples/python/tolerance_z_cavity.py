"""Tolerance study of the Z cavity: with each mirror's radius within 1 %, each
length within 0.2 mm and each fold angle within 2 mrad, what share of built
lasers is stable in both planes and gives a beam on the output coupler
within 2 % of the design's radius and round to 0.4 % of it, and which
parameters spoil the yield most?

    PYTHONPATH=build/python python3 examples/python/tolerance_z_cavity.py [SAMPLES] [SCHEDULER]

SCHEDULER is the address of a Dask scheduler (tcp://host:8786): the same
study then runs on its workers, with the same result to the last bit
(docs/scale.md). Without it the study runs on every core here.
"""

import os
import sys

import quon

HERE = os.path.dirname(os.path.abspath(__file__))
DESIGN = os.path.join(HERE, "..", "z-cavity.quon")

# How far each parameter of a built copy strays from the drawing: a curved
# mirror's focal length is half its radius, so 1 % of one is 1 % of the
# other; lengths in mm, angles in radians.
SPREAD = {
    "Fold 1:f": ("rel", 0.01),
    "Fold 2:f": ("rel", 0.01),
    "Long arm:d": ("abs", 0.2),
    "Gap 1:d": ("abs", 0.2),
    "Gap 2:d": ("abs", 0.2),
    "Short arm:d": ("abs", 0.2),
    "Fold 1:thetax": ("abs", 0.002),
    "Fold 2:thetax": ("abs", 0.002, "normal"),
}


def main():
    samples = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    client = None
    if len(sys.argv) > 2:
        import distributed  # Debian's python3-distributed
        client = distributed.Client(sys.argv[2])
    s = quon.load(DESIGN)
    design = s.report()["elements"][-1]["beam_out"]["x"]["w_mm"]
    targets = {"OC:wx": (design, 0.02 * design), "OC:round": (0.0, 0.004 * design)}

    stable = quon.tolerance(s, SPREAD, samples=samples, seed=1, client=client)
    print("stable in both planes: %.1f %% of %d copies" % (100 * stable["yield"], samples))
    r = quon.tolerance(s, SPREAD, targets, samples=samples, seed=1, client=client)
    print("stable and within the targets: %.1f %%" % (100 * r["yield"]))
    for key, q in r["quantities"].items():
        print("  %-10s mean %.4g, std %.3g, 5 %% .. 95 %%: %.4g .. %.4g mm (%d copies with a beam)"
              % (key, q["mean"], q["std"], q["p05"], q["p95"], q["count"]))
    print("most harmful first (rank correlation with failure):")
    for key, harm in r["harm"].items():
        print("  %-14s %+.3f" % (key, harm))


if __name__ == "__main__":
    main()
