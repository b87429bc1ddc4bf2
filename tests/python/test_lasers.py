"""A thermal lens, its stable zones, beams with M^2 and misalignment from
Python, against the closed forms written here and quon-cli's documents."""

import json
import math
import os
import subprocess

import numpy as np
import pytest

import quon
from helpers import same


def thermally_loaded(py=0.0):
    """Flat mirror, 100 mm, thermal lens, 300 mm, flat mirror. With
    g1 = 1 - 0.3 P and g2 = 1 - 0.1 P (P in 1/m) it is stable where
    0 <= g1 g2 <= 1: P in [0, 10/3] and [10, 40/3]."""
    return quon.Setup(configuration="linear", wavelength_um=1.064, elements=[
        ("Flat End Mirror", {}, "HR"), ("Propagation", {"d": 100}, "Arm1"),
        ("Thermal Lens", {"Px": 0, "Py": py}, "Rod"), ("Propagation", {"d": 300}, "Arm2"),
        ("Flat End Mirror", {}, "OC")])


def test_the_thermal_lens_is_a_kind_with_powers_in_dioptres():
    assert "Thermal Lens" in quon.kinds()
    assert dict(thermally_loaded(py=-2.5)["Rod"].parameters) == {"Px": 0.0, "Py": -2.5}
    # Alone on an open path the lens is its matrix: [[1, 0], [-P/1000, 1]] per mm.
    lens = quon.Setup(configuration="open", elements=[("Thermal Lens", {"Px": 4, "Py": -2.5})])
    assert np.array_equal(lens.system_matrix("x"), [[1, 0], [-0.004, 1]])
    assert np.array_equal(lens.system_matrix("y"), [[1, 0], [0.0025, 1]])


def test_sweep_zones_of_the_thermal_lens():
    s = thermally_loaded()
    values = np.linspace(-5, 20, 501)
    r = s.sweep("Rod:Px", values, zones=True)
    zones = r["zones"]["x"]
    assert [list(z) for z in zones] == [["from", "to", "width", "w_min_mm"]] * 2
    tolerance = 1e-9 * 25
    for zone, (lo, hi) in zip(zones, [(0, 10 / 3), (10, 40 / 3)]):
        assert zone["from"] == pytest.approx(lo, abs=tolerance)
        assert zone["to"] == pytest.approx(hi, abs=tolerance)
        # width = 2 lambda / (pi w_min^2), lambda in mm, width in 1/m.
        assert zone["width"] == pytest.approx(2 * 1.064e-3 / (math.pi * zone["w_min_mm"] ** 2) * 1000, rel=1e-6)
    # Py = 0: flat-flat in y, stable on the edge everywhere, never a beam.
    assert len(r["zones"]["y"]) == 1 and r["zones"]["y"][0]["w_min_mm"] is None
    assert "zones" not in s.sweep("Rod:Px", values)


def test_zones_equal_quon_cli(tmp_path):
    s = thermally_loaded(py=5.0)
    path = tmp_path / "thermal.quon"
    s.save(str(path))
    done = subprocess.run([os.environ["QUON_CLI"], "sweep", str(path), "--param", "Rod:Py", "--from", "-5",
                           "--to", "20", "--steps", "101", "--zones", "--json"], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    values = [-5 + 25 * k / 100 for k in range(100)] + [20.0]
    assert same(s.sweep("Rod:Py", values, zones=True)["zones"], json.loads(done.stdout)["zones"])


def test_a_beam_of_m2_focused_by_a_lens():
    """Collimated W0 = 1 mm, M^2 = 4, f = 200 mm: zR = pi W0^2 / (M^2 lambda),
    the waist at f / (1 + (f/zR)^2) of radius W0 (f/zR) / sqrt(1 + (f/zR)^2)."""
    lam, w0, f, m2 = 1.064e-3, 1.0, 200.0, 4.0
    s = quon.Setup(configuration="open", wavelength_um=1.064,
                   elements=[("Lens", {"f": f}, "L"), ("Propagation", {"d": 400}, "Gap")],
                   initial_beam={"x": {"w_mm": w0, "R_mm": math.inf, "m2": m2},
                                 "y": {"w_mm": w0, "R_mm": math.inf}})
    assert s.initial_beam == {"x": {"w_mm": w0, "R_mm": math.inf, "m2": m2}, "y": {"w_mm": w0, "R_mm": math.inf}}
    zr = math.pi * w0 ** 2 / (m2 * lam)
    a = f / zr
    waist = s.report()["elements"][1]["waists"]["x"]
    assert waist["z_mm"] == pytest.approx(f / (1 + a * a), rel=1e-9)
    assert waist["w_mm"] == pytest.approx(w0 * a / math.sqrt(1 + a * a), rel=1e-9)
    assert waist["rayleigh_range_mm"] == pytest.approx(math.pi * waist["w_mm"] ** 2 / (m2 * lam), rel=1e-9)
    sample = s.sample(0.01)
    assert sample["wx_mm"][0] == pytest.approx(w0, rel=1e-12)
    assert sample["wx_mm"].min() == pytest.approx(waist["w_mm"], rel=1e-6)
    with pytest.raises(ValueError, match="at least 1"):
        s.initial_beam = {"x": {"w_mm": 1, "R_mm": math.inf, "m2": 0.5}, "y": {"w_mm": 1, "R_mm": math.inf}}


def test_misalignment_of_a_two_mirror_cavity():
    """x1 = L (g2 t1 + t2) / (1 - g1 g2), x2 = L (t1 + g1 t2) / (1 - g1 g2)."""
    r1, length, r2, t1, t2 = 500.0, 200.0, 300.0, 10.0, -4.0
    s = quon.Setup(configuration="linear", elements=[
        ("Curved End Mirror", {"ROC": r1}, "M1"), ("Propagation", {"d": length}, "Gap"),
        ("Curved End Mirror", {"ROC": r2}, "M2")])
    g1, g2 = 1 - length / r1, 1 - length / r2
    r = s.misalignment(tilts={"M1": t1, "M2": t2}, plane="y")
    assert r["plane"] == "y"
    assert [e["name"] for e in r["elements"]] == ["M1", "Gap", "M2"]
    assert r["elements"][0]["offset_um"] == pytest.approx(length * (g2 * t1 + t2) / (1 - g1 * g2) * 1e-3, rel=1e-9)
    assert r["elements"][2]["offset_um"] == pytest.approx(length * (t1 + g1 * t2) / (1 - g1 * g2) * 1e-3, rel=1e-9)
    assert s.misalignment(tilts={0: t1, -1: t2}, plane="y") == r
    with pytest.raises(ValueError, match="only mirrors"):
        s.misalignment(tilts={"Gap": 1.0})
    with pytest.raises(ValueError, match="plane"):
        s.misalignment(tilts={"M1": 1.0}, plane="z")
