"""The numbers of the module: against closed forms where optics has them,
against the core's own analysis and quon-cli everywhere else."""

import json
import math
import os
import shutil
import subprocess

import numpy as np
import pytest

import quon
from helpers import EXAMPLES, half_symmetric, same

PI = math.pi


@pytest.mark.parametrize("d, roc", [(50.0, 200.0), (100.0, 200.0), (190.0, 200.0), (250.0, 200.0),
                                    (120.0, -300.0)])
def test_half_symmetric_cavity_against_closed_forms(d, roc):
    s = half_symmetric(d=d, roc=roc)
    # Round trip from the flat mirror: P(d) M(roc) P(d), M = [[1, 0], [-2/roc, 1]].
    g = 1.0 - d / roc
    expected = np.array([[2 * g - 1, 2 * d * g], [-2.0 / roc, 2 * g - 1]])
    for plane in ("x", "y"):
        m = s.system_matrix(plane)
        assert m.shape == (2, 2)
        np.testing.assert_allclose(m, expected, rtol=1e-13, atol=1e-15)
    stable = 0.0 <= g <= 1.0
    assert s.is_stable("x") == s.is_stable("y") == s.is_stable("both") == stable
    r = s.report()
    assert r["planes"]["x"]["half_trace"] == pytest.approx(2 * g - 1, rel=1e-13, abs=1e-15)
    assert r["planes"]["x"]["stable"] == stable
    if stable:
        # The waist sits on the flat mirror: w0^2 = (lambda d / pi) sqrt(g / (1 - g)).
        w0 = math.sqrt(1.064e-3 * d / PI * math.sqrt(g / (1.0 - g)))
        assert r["planes"]["x"]["beam"]["w_mm"] == pytest.approx(w0, rel=1e-12)
        assert r["planes"]["x"]["beam"]["R_mm"] == math.inf  # plane wavefront, as a float
        # Round-trip Gouy phase: 2 arccos(sqrt(g)).
        assert r["planes"]["x"]["gouy_deg"] == pytest.approx(2 * math.degrees(math.acos(math.sqrt(g))),
                                                            rel=1e-9)
    else:
        assert r["planes"]["x"]["beam"] is None and r["planes"]["x"]["gouy_deg"] is None


def test_report_has_the_documents_keys_and_types(reference_cavity):
    r = reference_cavity.report()
    assert list(r) == ["configuration", "wavelength_um", "cavity_length_mm", "path_length_mm",
                       "degenerate", "planes", "elements", "warnings"]
    assert r["warnings"] == []
    assert r["cavity_length_mm"] == 205.0 and r["path_length_mm"] == 410.0
    assert list(r["planes"]["x"]) == ["matrix", "half_trace", "stable", "beam", "gouy_deg"]
    assert list(r["elements"][0]) == ["index", "name", "kind", "z_mm", "length_mm", "beam_in",
                                      "beam_out", "waists"]
    assert [e["name"] for e in r["elements"]][:3] == ["Flat End Mirror1", "Propagation1", "Fold"]
    # The numbers are the module's other numbers.
    assert r["planes"]["y"]["matrix"] == reference_cavity.system_matrix("y").tolist()


def test_an_element_named_like_a_number_keeps_its_name():
    s = quon.Setup(elements=[("Flat End Mirror", {}, "nan"), ("Propagation", {"d": 50}, "inf"),
                             ("Curved End Mirror", {"ROC": 100})])
    assert [e["name"] for e in s.report()["elements"]][:2] == ["nan", "inf"]


def cli():
    path = os.environ.get("QUON_CLI") or shutil.which("quon-cli")
    return path if path and os.access(path, os.X_OK) else None


@pytest.mark.skipif(cli() is None, reason="quon-cli is not built (QUON_CLI names it)")
@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_report_equals_quon_cli_report_json(path):
    out = subprocess.run([cli(), "report", str(path), "--json"], check=True, capture_output=True,
                         text=True).stdout
    expected = quon.load(str(path)).report()
    theirs = json.loads(out)

    # The command line writes non-finite numbers as strings; the module as floats.
    def floats(v, key=None):
        if isinstance(v, dict):
            return {k: floats(x, k) for k, x in v.items()}
        if isinstance(v, list):
            return [floats(x) for x in v]
        if isinstance(v, str) and v in ("inf", "-inf", "nan") and key not in ("name", "kind"):
            return float(v)
        return v
    assert same(expected, floats(theirs))


def test_sample_of_free_space_follows_the_gaussian_beam():
    w0, length = 0.5, 2000.0
    s = quon.Setup(configuration="open", wavelength_um=1.0, elements=[("Propagation", {"d": length})],
                   initial_beam={"x": {"w_mm": w0, "R_mm": math.inf},
                                 "y": {"w_mm": 2 * w0, "R_mm": math.inf}})
    b = s.sample(step_mm=1.0)
    assert list(b) == ["z_mm", "wx_mm", "Rx_mm", "wy_mm", "Ry_mm"]
    z = b["z_mm"]
    assert z[0] == 0.0 and z[-1] == pytest.approx(length) and np.all(np.diff(z) > 0)
    for w, R, waist in ((b["wx_mm"], b["Rx_mm"], w0), (b["wy_mm"], b["Ry_mm"], 2 * w0)):
        zr = PI * waist**2 / 1e-3
        np.testing.assert_allclose(w, waist * np.sqrt(1 + (z / zr) ** 2), rtol=1e-10)
        assert R[0] == math.inf  # at the waist
        np.testing.assert_allclose(R[1:], z[1:] + zr**2 / z[1:], rtol=1e-10)


def test_sample_of_a_cavity_starts_with_its_eigen_beam(reference_cavity):
    b = reference_cavity.sample(step_mm=0.5)
    r = reference_cavity.report()
    assert b["wx_mm"][0] == r["planes"]["x"]["beam"]["w_mm"]
    assert b["wy_mm"][0] == r["planes"]["y"]["beam"]["w_mm"]
    assert b["z_mm"][-1] == pytest.approx(r["cavity_length_mm"])


def test_sample_leaves_out_a_plane_without_a_beam_as_the_window_does():
    # No real radius in y (w = 0): x alone carries the beam, w0 sqrt(1 + (z/zR)^2).
    w0 = 0.5
    s = quon.Setup(configuration="open", wavelength_um=1.0, elements=[("Propagation", {"d": 100.0})],
                   initial_beam={"x": {"w_mm": w0, "R_mm": math.inf}, "y": {"w_mm": 0.0, "R_mm": math.inf}})
    b = s.sample(step_mm=10.0)
    zr = PI * w0**2 / 1e-3
    np.testing.assert_allclose(b["wx_mm"], w0 * np.sqrt(1 + (b["z_mm"] / zr) ** 2), rtol=1e-10)
    assert np.all(np.isnan(b["wy_mm"])) and np.all(np.isnan(b["Ry_mm"]))


@pytest.mark.parametrize("make, words", [
    (lambda: half_symmetric(d=250.0), "not stable in both planes"),
    (lambda: quon.Setup(configuration="open", elements=[("Propagation", {"d": 10})]), "initial beam"),
    # Half-symmetric at d = ROC and plane-parallel: on the edge of
    # stability, no eigen beam.
    (lambda: half_symmetric(d=200.0, roc=200.0), "edge of stability"),
    (lambda: quon.Setup(configuration="linear", wavelength_um=1.064, elements=[
        ("Flat End Mirror", {}), ("Propagation", {"d": 100}), ("Flat End Mirror", {})]),
     "edge of stability"),
])
def test_sample_refuses_a_design_without_a_beam(make, words):
    with pytest.raises(ValueError, match=words):
        make().sample()
    with pytest.raises(ValueError, match="step_mm"):
        half_symmetric().sample(step_mm=0)


def test_stability_map_of_the_half_symmetric_cavity():
    # Stable where 0 <= d <= ROC; grid values start at the lower end (included)
    # and step by width / size, where linspace without its end puts them.
    s = half_symmetric(d=100.0, roc=100.0)
    n = 50
    m = s.stability_map(x="Propagation1:d", y="Curved End Mirror1:ROC", x_width=200, y_width=150,
                        size=(n, n + 10))
    assert m.stable.shape == m.shape == (n + 10, n) and m.stable.dtype == np.bool_
    assert m.x.shape == (n,) and m.y.shape == (n + 10,)
    np.testing.assert_allclose(m.x, np.linspace(0.0, 200.0, n, endpoint=False), rtol=0, atol=1e-12)
    np.testing.assert_allclose(m.y, np.linspace(25.0, 175.0, n + 10, endpoint=False), rtol=0, atol=1e-12)
    # Each cell is the design with its own axis values.
    d, roc = m.x[None, :], m.y[:, None]
    expected = (d >= 0) & (d <= roc)
    away = np.abs(d - roc) > 1e-9
    assert np.array_equal(m.stable[away], expected[away])
    assert not m.stable[0, -1] and m.stable[-1, 0]  # row 0 is the lower end of y
    assert m["x"] is m.x and m["stable"] is m.stable and np.array_equal(np.asarray(m), m.stable)
    assert (m.x_parameter, m.y_parameter, m.plane) == ("Propagation1:d", "Curved End Mirror1:ROC", "both")
    with pytest.raises(KeyError, match="'x', 'y' and 'stable'"):
        m["z"]


@pytest.mark.skipif(not os.environ.get("QUON_CLI"), reason="quon-cli is not built (QUON_CLI names it)")
def test_quon_cli_map_writes_the_axes_and_orients_images_as_the_window(tmp_path):
    s = half_symmetric(d=100.0, roc=150.0)
    path = tmp_path / "design.quon"
    s.save(str(path))
    m = s.stability_map("Propagation1:d", "Curved End Mirror1:ROC", x_width=250, y_width=190.3, size=(7, 9))
    common = [os.environ["QUON_CLI"], "map", str(path), "--x", "Propagation1:d", "--y", "Curved End Mirror1:ROC",
              "--x-width", "250", "--y-width", "190.3", "--size", "7x9"]

    def run(*extra):
        done = subprocess.run(common + list(extra), capture_output=True)
        assert done.returncode == 0, done.stderr
        return done.stdout

    lines = run().decode().splitlines()
    assert lines[1].split("\t")[0] == "# x values" and lines[2].split("\t")[0] == "# y values"
    assert [float(v) for v in lines[1].split("\t")[1:]] == list(m.x)
    assert [float(v) for v in lines[2].split("\t")[1:]] == list(m.y)
    assert [[c == "1" for c in row.split("\t")] for row in lines[3:]] == m.stable.tolist()
    points = [tuple(map(float, row.split("\t"))) for row in run("--format", "points").decode().splitlines()[1:]]
    assert points == [(m.x[i], m.y[j]) for i in range(7) for j in range(9) if m.stable[j, i]]
    # The window draws low y at the top: the image's first row is row 0.
    image = run("--format", "pgm")
    head = b"P5\n7 9\n255\n"
    assert image[:len(head)] == head
    assert image[len(head):] == (m.stable.astype(np.uint8) * 255).tobytes()


def test_stability_map_of_one_plane_and_every_thread_count(reference_cavity):
    args = dict(x="Propagation1:d", y="Fold:f", x_width=100, y_width=100, size=120)
    both = reference_cavity.stability_map(**args, threads=1).stable
    assert np.array_equal(both, reference_cavity.stability_map(**args, threads=2).stable)
    assert np.array_equal(both, reference_cavity.stability_map(**args, threads=7).stable)
    x = reference_cavity.stability_map(**args, plane="x").stable
    y = reference_cavity.stability_map(**args, plane="y").stable
    assert np.array_equal(both, x & y) and not np.array_equal(x, y)


@pytest.mark.parametrize("kwargs, error, words", [
    (dict(x="Propagation1:q"), KeyError, "has no parameter 'q'"),
    (dict(x="Nothing:d"), KeyError, "no element named 'Nothing'"),
    (dict(x="Propagation1"), ValueError, "ELEMENT:PARAM"),
    (dict(x_width=0), ValueError, "width"),
    (dict(y_width=float("nan")), ValueError, "width"),
    (dict(x_width="wide"), TypeError, "must be a number"),
    (dict(size=0), ValueError, "size"),
    (dict(size=(10, 10, 10)), ValueError, "pair"),
    (dict(size=2.5), TypeError, "whole number"),
    (dict(plane="z"), ValueError, "no plane 'z'"),
    (dict(threads=0), ValueError, "threads"),
])
def test_stability_map_refuses_bad_requests(reference_cavity, kwargs, error, words):
    args = dict(x="Propagation1:d", y="Fold:f", size=10)
    args.update(kwargs)
    with pytest.raises(error, match=words):
        reference_cavity.stability_map(**args)


@pytest.mark.parametrize("parameter, values", [
    ("Propagation1:d", np.linspace(0.0, 400.0, 257)),
    ("Fold:thetax", np.linspace(-1.2, 1.2, 101)),
    ("6:ROC", [150, 200.0, np.inf, -np.inf, np.nan, 0]),
])
def test_sweep_gives_each_values_numbers_to_the_last_bit(reference_cavity, parameter, values):
    r = reference_cavity.sweep(parameter, values)
    assert list(r) == ["value", "half_trace_x", "half_trace_y", "stable_x", "stable_y", "w_x_mm", "w_y_mm"]
    assert r["stable_x"].dtype == np.bool_ and r["w_x_mm"].dtype == np.float64
    element, name = parameter.rsplit(":", 1)
    element = int(element) if element.isdigit() else element
    for i, v in enumerate(values):
        reference_cavity[element][name] = v
        report = reference_cavity.report()
        for p in ("x", "y"):
            plane = report["planes"][p]
            assert same(float(r["half_trace_" + p][i]), plane["half_trace"])
            assert bool(r["stable_" + p][i]) == plane["stable"]
            w = plane["beam"]["w_mm"] if plane["beam"] else math.nan
            assert same(float(r["w_%s_mm" % p][i]), w)


def test_sweep_is_the_same_for_any_thread_count(reference_cavity):
    values = np.linspace(50, 250, 30001)
    one = reference_cavity.sweep("Propagation1:d", values, threads=1)
    for threads in (2, 3, None):
        other = reference_cavity.sweep("Propagation1:d", values, threads=threads)
        for key in one:
            assert np.array_equal(one[key], other[key], equal_nan=key.startswith(("w_", "half"))), key


@pytest.mark.parametrize("parameter, values, error, words", [
    ("Propagation1:q", [1.0], KeyError, "has no parameter 'q'"),
    ("d", [1.0], ValueError, "ELEMENT:PARAM"),
    ("Propagation1:d", ["a"], TypeError, ""),
    ("Propagation1:d", [[1.0, 2.0]], ValueError, "one-dimensional"),
])
def test_sweep_refuses_bad_requests(reference_cavity, parameter, values, error, words):
    with pytest.raises(error, match=words):
        reference_cavity.sweep(parameter, values)


def test_sweep_of_no_values_and_of_an_open_path():
    assert all(len(a) == 0 for a in half_symmetric().sweep("Propagation1:d", []).values())
    # An open path's beam at the reference plane is its initial beam, whatever the value.
    s = quon.Setup(configuration="open", elements=[("Propagation", {"d": 10}), ("Lens", {"f": 50})],
                   initial_beam={"x": {"w_mm": 0.5, "R_mm": math.inf}, "y": {"w_mm": 0.25, "R_mm": 1e3}})
    r = s.sweep("Lens1:f", [25.0, 50.0, 100.0])
    assert np.all(r["w_x_mm"] == s.report()["planes"]["x"]["beam"]["w_mm"])
    assert np.all(r["w_y_mm"] == s.report()["planes"]["y"]["beam"]["w_mm"])


def test_the_edge_of_stability_is_no_beam_and_a_warning():
    # g = 1 - d/ROC = 0: (A + D)/2 = 2g - 1 = -1.
    edge = half_symmetric(d=200.0, roc=200.0)
    r = edge.report()
    assert r["planes"]["x"]["stable"] and r["planes"]["x"]["beam"] is None
    assert all(e["beam_in"]["x"] is None for e in r["elements"])
    assert "No Gaussian beam in x: the round trip is on the edge of stability." in r["warnings"]
    # Through the edge: a radius or NaN, never a negative stand-in.
    d = np.linspace(190.0, 210.0, 2001)
    w = edge.sweep("Propagation1:d", d)["w_x_mm"]
    assert np.all(np.isnan(w) | (w > 0))
    assert np.isnan(w[1000])


def test_a_linear_path_without_end_mirrors_is_warned_about():
    s = quon.Setup(configuration="linear", wavelength_um=1.064, elements=[
        ("Lens", {"f": 100}), ("Propagation", {"d": 50}), ("Curved End Mirror", {"ROC": 200})])
    assert s.report()["warnings"] == ["First and last element of linear cavity must be end mirrors."]


def test_a_waist_on_a_flat_mirror_is_plane_and_reported_there():
    r = half_symmetric(d=100.0, roc=200.0).report()
    # Kogelnik and Li: w0 = sqrt(lambda zR / pi), zR = sqrt(L (R - L)) = 100 mm.
    assert r["planes"]["x"]["beam"]["R_mm"] == math.inf
    assert r["planes"]["x"]["beam"]["w_mm"] == pytest.approx(0.184033, abs=5e-7)
    waist = r["elements"][0]["waists"]["x"]
    assert waist["z_mm"] == 0.0 and waist["w_mm"] == pytest.approx(0.184033, abs=5e-7)
    assert r["elements"][1]["waists"]["x"] is None


def test_solve_finds_both_lengths_of_a_half_symmetric_cavity_and_applies_one():
    # w0^2 = (lambda / pi) sqrt(L (R - L)): two lengths for one radius on the
    # flat mirror, L = 50 and L = 150 for R = 200 (Kogelnik and Li).
    s = half_symmetric(d=100.0, roc=200.0)
    w = math.sqrt(1.064e-3 / PI * math.sqrt(50.0 * 150.0))
    solutions = s.solve(vary={"Propagation1:d": (1, 199)},
                        targets={"Flat End Mirror1:w": (w, 1e-9)}, seed=0)
    assert sorted(round(x["values"]["Propagation1:d"], 6) for x in solutions) == [50.0, 150.0]
    best = solutions[0]
    assert best["converged"] and set(best) == {"values", "residual", "converged", "targets", "sensitivity"}
    assert best["targets"]["Flat End Mirror1:w"] == pytest.approx(w, abs=1e-9)
    s.apply(best)
    assert s["Propagation1"]["d"] == best["values"]["Propagation1:d"]
    assert s.undo() and s["Propagation1"]["d"] == 100.0
    # Margins, ties and moves have their own tests in the core; errors here.
    with pytest.raises(ValueError, match="no element named"):
        s.solve(vary={"Nope:d": (1, 2)}, targets={"Flat End Mirror1:w": 0.2})
    with pytest.raises(ValueError, match="low, high"):
        s.solve(vary={"Propagation1:d": 5}, targets={"Flat End Mirror1:w": 0.2})
    with pytest.raises(ValueError, match="margin"):
        s.solve(vary={"Propagation1:d": (1, 199)}, targets={"Flat End Mirror1:w": 0.2},
                constraints={"margin": 1.5})
