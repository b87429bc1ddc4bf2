"""Mode matching: two stock lenses that couple a laser's beam into the Z
cavity's mode through its output coupler, then the best pair followed
through the open path it makes.

    PYTHONPATH=build/python python3 examples/python/mode_match_z_cavity.py

The laser's waist (0.5 mm, M^2 = 1.1) is at z = 0; the cavity's output
coupler stands at z = 800 mm. The first lens may stand between 50 and 400 mm,
the second between 100 and 780 mm, at least 30 mm behind the first. The
solutions come ranked by overlap (the astigmatism of the folded cavity keeps
it a little below 1), then by how much overlap is lost per mm that a lens
is misplaced.
"""

import os

import quon

HERE = os.path.dirname(os.path.abspath(__file__))
DESIGN = os.path.join(HERE, "..", "z-cavity.quon")


def main():
    cavity = quon.load(DESIGN)
    last = {"shown": 0.0}

    def progress(fraction):
        # Called after every pair of focal lengths; returning False would
        # stop the search with what it found so far.
        if fraction - last["shown"] >= 0.25 or fraction == 1.0:
            print("searched %3.0f %%" % (100 * fraction))
            last["shown"] = fraction
        return True

    solutions = quon.match(source={"w0": 0.5, "z": 0.0, "m2": 1.1}, target=(cavity, "OC", 800.0),
                           regions=[(50.0, 400.0), (100.0, 780.0)], min_spacing=30.0, min_overlap=0.99,
                           progress=progress)
    print("%d solutions with an overlap of at least 0.99" % len(solutions))
    for s in solutions[:5]:
        lenses = ", ".join("f = %g mm at %.2f mm" % (l["f_mm"], l["z_mm"]) for l in s["lenses"])
        print("  overlap %.6f, %.2e lost per mm: %s" % (s["overlap"], s["sensitivity_per_mm"], lenses))

    # The best pair as an open path from the laser's waist to the cavity.
    best = solutions[0]
    elements, z = [], 0.0
    for i, lens in enumerate(best["lenses"]):
        elements.append(("Propagation", {"d": lens["z_mm"] - z}))
        elements.append(("Lens", {"f": lens["f_mm"]}, "L%d" % (i + 1)))
        z = lens["z_mm"]
    elements.append(("Propagation", {"d": 800.0 - z}, "To OC"))
    waist = {"w_mm": 0.5, "R_mm": float("inf"), "m2": 1.1}
    path = quon.Setup(configuration="open", wavelength_um=cavity.wavelength_um, elements=elements,
                      initial_beam={"x": waist, "y": waist})
    end = path.report()["elements"][-1]["beam_out"]
    mode = cavity.report()["elements"][-1]["beam_out"]
    # The laser's beam is sqrt(M^2) times as wide as the Gaussian that
    # matches the mode.
    for plane in ("x", "y"):
        print("at OC in %s: w = %.4f mm, / sqrt(M^2) = %.4f mm; the cavity's mode: %.4f mm"
              % (plane, end[plane]["w_mm"], end[plane]["w_mm"] / 1.1 ** 0.5, mode[plane]["w_mm"]))


if __name__ == "__main__":
    main()
