"""The beam at any z and at every element (q, w, R, waist, Rayleigh range,
Gouy phase) against closed forms; the module's version, help, file errors
and the element numbering every front end shares."""

import cmath
import errno
import inspect
import math
import os
import pathlib
import re
import shutil
import subprocess

import pytest

import quon
from helpers import half_symmetric

LAMBDA = 1.064e-3  # mm


def free_space(w0=0.3, d=1000.0):
    """An open path: a waist of radius w0 at z = 0, then d of free space."""
    return quon.Setup(configuration="open", wavelength_um=1.064, elements=[("Propagation", {"d": d}, "Gap")],
                      initial_beam={"x": {"w_mm": w0, "R_mm": math.inf}, "y": {"w_mm": w0, "R_mm": math.inf}})


@pytest.mark.parametrize("z_over_zr", [0.0, 0.3, 1.0, 2.5])
def test_free_space_beam_against_the_gaussian_beam_formulas(z_over_zr):
    w0 = 0.3
    zr = math.pi * w0 ** 2 / LAMBDA  # 265.7 mm
    z = z_over_zr * zr
    b = free_space(w0)
    beam = b.beam_at(z)
    assert beam["element"] == 0 and beam["element_name"] == "Gap" and beam["z_mm"] == z
    for plane in ("x", "y"):
        p = beam[plane]
        assert isinstance(p["q"], complex)
        assert p["q"].real == pytest.approx(z, abs=1e-9) and p["q"].imag == pytest.approx(zr, rel=1e-12)
        assert p["w_mm"] == pytest.approx(w0 * math.sqrt(1 + z_over_zr ** 2), rel=1e-12)
        assert p["R_mm"] == (math.inf if z == 0 else pytest.approx(z * (1 + 1 / z_over_zr ** 2), rel=1e-12))
        assert p["waist_w_mm"] == pytest.approx(w0, rel=1e-12)
        assert p["waist_z_mm"] == pytest.approx(0.0, abs=1e-9)
        assert p["rayleigh_mm"] == pytest.approx(zr, rel=1e-12)
        assert p["gouy_deg"] == pytest.approx(math.degrees(math.atan(z_over_zr)), abs=1e-12)


@pytest.mark.parametrize("d, roc", [(100.0, 200.0), (50.0, 200.0), (180.0, 200.0)])
def test_half_symmetric_cavity_waist_and_gouy_phase(d, roc):
    # Waist on the flat mirror, zR = sqrt(d (R - d)); the one-way Gouy phase
    # arctan(d / zR) is half the round trip's arccos(2 g - 1), g = 1 - d/R.
    s = half_symmetric(d=d, roc=roc)
    zr = math.sqrt(d * (roc - d))
    w0 = math.sqrt(LAMBDA * zr / math.pi)
    at0, end = s.beam_at(0)["x"], s.beam_at(d)["x"]
    assert at0["w_mm"] == pytest.approx(w0, rel=1e-12) and at0["R_mm"] == math.inf
    assert end["w_mm"] == pytest.approx(w0 * math.sqrt(1 + (d / zr) ** 2), rel=1e-12)
    assert end["R_mm"] == pytest.approx(roc, rel=1e-12)  # the wavefront fits the mirror
    assert end["gouy_deg"] == pytest.approx(math.degrees(math.atan(d / zr)), abs=1e-9)
    g = 1 - d / roc
    assert 2 * end["gouy_deg"] == pytest.approx(math.degrees(math.acos(2 * g - 1)), abs=1e-9)
    assert 2 * end["gouy_deg"] == pytest.approx(s.report()["planes"]["x"]["gouy_deg"], abs=1e-9)


def test_element_beams_are_the_reports_beams_with_q_and_the_gathered_phase():
    # A waist of 0.3 mm, 200 mm, a lens of f = 250 mm, 300 mm: behind a thin
    # lens 1/R' = 1/R - 1/f at the same radius.
    w0, f = 0.3, 250.0
    s = quon.Setup(configuration="open", wavelength_um=1.064, elements=[
        ("Propagation", {"d": 200}), ("Lens", {"f": f}, "L"), ("Propagation", {"d": 300})],
        initial_beam={"x": {"w_mm": w0, "R_mm": math.inf}, "y": {"w_mm": w0, "R_mm": math.inf}})
    beams, report = s.element_beams(), s.report()["elements"]
    assert [e["name"] for e in beams] == ["Propagation1", "L", "Propagation2"]
    for e, r in zip(beams, report):
        for side in ("in", "out"):
            for plane in ("x", "y"):
                assert e[side][plane]["w_mm"] == r["beam_" + side][plane]["w_mm"]
                assert e[side][plane]["R_mm"] == r["beam_" + side][plane]["R_mm"]
    lens = beams[1]
    r_in = lens["in"]["x"]["R_mm"]
    assert 1 / lens["out"]["x"]["R_mm"] == pytest.approx(1 / r_in - 1 / f, rel=1e-12)
    # A thin lens adds no Gouy phase; the gap in front adds arctan(200 / zR).
    zr = math.pi * w0 ** 2 / LAMBDA
    assert lens["in"]["x"]["gouy_deg"] == lens["out"]["x"]["gouy_deg"]
    assert lens["in"]["x"]["gouy_deg"] == pytest.approx(math.degrees(math.atan(200 / zr)), abs=1e-12)
    # On a boundary beam_at gives the beam arriving there: in front of the lens.
    at = s.beam_at(200.0)
    assert at["element_name"] == "L" and at["x"]["q"] == lens["in"]["x"]["q"]
    # Behind the lens the phase grows as arg of the new q: arctan(z/zR) from its waist.
    q = lens["out"]["x"]["q"]
    end = s.beam_at(500.0)["x"]
    expected = math.degrees(math.atan((q.real + 300) / q.imag) - math.atan(q.real / q.imag))
    assert end["gouy_deg"] - lens["out"]["x"]["gouy_deg"] == pytest.approx(expected, abs=1e-9)
    assert beams[2]["out"]["x"]["gouy_deg"] == pytest.approx(end["gouy_deg"], abs=1e-12)


@pytest.mark.parametrize("make, z, words", [
    (free_space, -1.0, "not on the path"),
    (free_space, 1000.5, "runs from 0 to 1000"),
    (free_space, math.nan, "not on the path"),
])
def test_beam_at_refuses_positions_off_the_path(make, z, words):
    with pytest.raises(ValueError, match=words):
        make().beam_at(z)


def test_a_design_without_a_beam_has_none_in_its_planes():
    unstable = half_symmetric(d=300.0, roc=200.0)
    beam = unstable.beam_at(10.0)
    assert beam["x"] is None and beam["y"] is None
    assert all(e["in"]["x"] is None for e in unstable.element_beams())
    with pytest.raises(TypeError, match="must be a number"):
        unstable.beam_at("10")


def test_version_is_the_projects():
    cmake = (pathlib.Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()
    assert quon.__version__ == re.search(r"project\(Quon VERSION ([0-9.]+)", cmake).group(1)


def test_help_documents_every_method_with_named_arguments():
    undocumented = []
    for name, member in vars(quon.Setup).items():
        if name.startswith("_") and name not in ("__getitem__", "__delitem__", "__contains__", "__len__"):
            continue
        doc = inspect.getdoc(member) or ""
        # pybind11 puts the signature first; a bare one is no documentation.
        text = "\n".join(line for line in doc.splitlines() if not re.match(r"^\w+\(.*\) ->", line)).strip()
        if len(text) < 20:
            undocumented.append(name)
    assert undocumented == []
    assert "z_mm: float" in quon.Setup.beam_at.__doc__
    assert "kind: str" in quon.Setup.append.__doc__


def test_unreadable_files_raise_os_errors(tmp_path):
    missing = tmp_path / "missing.quon"
    with pytest.raises(FileNotFoundError) as raised:
        quon.load(str(missing))
    assert isinstance(raised.value, quon.SetupError)  # what older scripts catch
    assert raised.value.errno == errno.ENOENT and raised.value.filename == str(missing)
    with pytest.raises(quon.SetupError) as raised:
        quon.load(str(tmp_path))
    assert isinstance(raised.value, OSError) and raised.value.errno == errno.EISDIR
    broken = tmp_path / "broken.quon"
    broken.write_text("{")
    with pytest.raises(OSError, match="broken.quon") as raised:
        quon.load(str(broken))
    assert type(raised.value) is quon.SetupError and raised.value.errno is None


def cli():
    path = os.environ.get("QUON_CLI") or shutil.which("quon-cli")
    return path if path and os.access(path, os.X_OK) else None


def test_messages_count_elements_as_positions_are_typed_and_list_the_names(tmp_path):
    s = half_symmetric()
    assert s[1].name == "Propagation1"
    with pytest.raises(KeyError, match=r"element 1 \(Propagation1\) has no parameter 'f'"):
        s["Propagation1"]["f"] = 1.0
    with pytest.raises(KeyError, match="no element named 'Gap'; the elements are 'Flat End Mirror1', "
                                       "'Propagation1', 'Curved End Mirror1'"):
        s.stability_map("Gap:d", "1:d")
    if cli() is None:
        return
    path = tmp_path / "design.quon"
    s.save(str(path))
    for setting, words in (("1:f=1", "element 1 (Propagation1) has no parameter 'f'"),
                           ("Gap:d=1", "no element named 'Gap'; the elements are 'Flat End Mirror1', "
                                       "'Propagation1', 'Curved End Mirror1'")):
        done = subprocess.run([cli(), "report", str(path), "--set", setting], capture_output=True, text=True)
        assert done.returncode == 1 and words in done.stderr, done.stderr
