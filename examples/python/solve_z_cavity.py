"""Design by targets: the solver finds the fold angle that makes the mode of
the Z cavity round on its output coupler, then the fold angle and the length
of the long arm together that give a round beam of a chosen size there, with
margin to the edge of stability.

    PYTHONPATH=build/python python3 examples/python/solve_z_cavity.py [OUT.quon]

Each solution lists the parameter values, the targets as achieved and the
sensitivity of each target to each variable; applying one is one undo step.
"""

import os
import sys

import quon

HERE = os.path.dirname(os.path.abspath(__file__))
DESIGN = os.path.join(HERE, "..", "z-cavity.quon")


def show(solution):
    for key, value in solution["values"].items():
        print("  %-16s %.9g" % (key, value))
    for key, value in solution["targets"].items():
        print("  %-16s achieved %.9g" % (key, value))
    for target, row in solution["sensitivity"].items():
        for variable, slope in row.items():
            print("  d(%s)/d(%s) = %.6g" % (target, variable, slope))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else None
    s = quon.load(DESIGN)

    # 1. Both fold angles move together (a tie) until wx = wy on OC.
    round_beam = s.solve(vary={"Fold 1:thetax,Fold 2:thetax": (0.05, 0.3)},
                         targets={"OC:round": (0.0, 1e-7)}, seed=0)
    best = round_beam[0]
    print("round on OC: %s" % ("found" if best["converged"] else "no exact solution"))
    show(best)
    s.apply(best)

    # 2. A round beam of 0.5 mm on OC: the fold angles and the long arm
    #    together, keeping both planes at least 5 % inside the edge of
    #    stability.
    spot = s.solve(vary={"Fold 1:thetax,Fold 2:thetax": (0.05, 0.3), "Long arm:d": (300, 700)},
                   targets={"OC:round": (0.0, 1e-7), "OC:wx": (0.5, 1e-6)},
                   constraints={"margin": 0.05}, seed=0)
    print("%d solution(s) give a round 0.5 mm beam on OC" % sum(x["converged"] for x in spot))
    for solution in spot:
        show(solution)
    s.apply(spot[0])
    print("applied: Long arm d = %.6f mm, fold angle %.6f rad"
          % (s["Long arm"]["d"], s["Fold 1"]["thetax"]))
    if out:
        s.save(out)
        print("wrote", out)


if __name__ == "__main__":
    main()
