"""Mode matching from Python: the overlap against its closed forms, the
one-lens waist-to-waist solution, the same answers as quon-cli, progress
and cancelling, and bad arguments."""

import json
import math
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import quon
from helpers import half_symmetric

LAMBDA = 1.064e-3  # mm
EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "mode_match_z_cavity.py"


def zr(w0):
    return math.pi * w0 * w0 / LAMBDA


def cli():
    path = os.environ.get("QUON_CLI") or shutil.which("quon-cli")
    return path if path and os.access(path, os.X_OK) else None


# q = z + i zR: eta = 4 zR1 zR2 / ((z1 - z2)^2 + (zR1 + zR2)^2); two waists
# at one place give (2 w1 w2 / (w1^2 + w2^2))^2.
@pytest.mark.parametrize("q1, q2, eta", [
    (1j * zr(0.2), 1j * zr(0.2), 1.0),
    (-30 + 1j * zr(0.2), -30 + 1j * zr(0.2), 1.0),
    (1j * zr(0.1), 1j * zr(0.3), (2 * 0.1 * 0.3 / (0.01 + 0.09)) ** 2),
    (1j * zr(0.2), 50 + 1j * zr(0.2), 4 * zr(0.2) ** 2 / (2500 + 4 * zr(0.2) ** 2)),
    (10 + 0j, 1j * zr(0.2), 0.0),
])
def test_beam_overlap_closed_forms(q1, q2, eta):
    assert quon.beam_overlap(q1, q2) == pytest.approx(eta, abs=1e-14)
    assert quon.beam_overlap(q2, q1) == pytest.approx(eta, abs=1e-14)


def test_one_lens_between_two_waists():
    # d1 = f + (w1/w2) sqrt(f^2 - f0^2), d2 = f + (w2/w1) sqrt(f^2 - f0^2),
    # f0 = pi w1 w2 / lambda; the other root's waist (d2 < 0) is virtual.
    w1, w2, f = 0.1, 0.5, 200.0
    root = math.sqrt(f * f - (math.pi * w1 * w2 / LAMBDA) ** 2)
    found = quon.match(source={"w0": w1, "z": 0}, target={"w0": w2}, lenses=[f], regions=[(0, 400)],
                       wavelength_um=1.064)
    best = found[0]
    assert best["overlap"] == pytest.approx(1.0, abs=1e-12)
    assert best["lenses"][0]["z_mm"] == pytest.approx(f + w1 / w2 * root, abs=1e-4)
    assert best["waist"]["z_mm"] - best["lenses"][0]["z_mm"] == pytest.approx(f + w2 / w1 * root, abs=1e-3)
    assert best["waist"]["w_mm"] == pytest.approx(w2, rel=1e-7)
    assert all(abs(s["lenses"][0]["z_mm"] - (f - w1 / w2 * root)) > 1 for s in found)


@pytest.mark.skipif(cli() is None, reason="quon-cli is not built (QUON_CLI names it)")
def test_match_equals_quon_cli(tmp_path):
    cavity = half_symmetric(d=100.0, roc=250.0)
    cavity_file = tmp_path / "cavity.quon"
    cavity.save(str(cavity_file))
    for kwargs, args in [
        (dict(source={"w0": 0.4, "z": 0, "m2": 1.2}, target={"w0": 0.1, "z": 600}),
         ["--from", "w0=0.4,z=0,m2=1.2", "--to", "w0=0.1,z=600"]),
        (dict(source="w0=0.4,z=0", target=(cavity, 2, (550, 650))),
         ["--from", "w0=0.4,z=0", "--to-design", str(cavity_file), "--at", "2", "--to", "z=550..650"]),
    ]:
        ours = quon.match(lenses=[-50, 50, 75, 100, 150, 200], regions=[(20, 250), (150, 550)], min_spacing=25,
                          **kwargs)
        out = subprocess.run([cli(), "match", *args, "--lenses", "-50,50,75,100,150,200", "--region", "20..250",
                              "--region", "150..550", "--min-spacing", "25", "--json"],
                             check=True, capture_output=True, text=True).stdout
        assert ours == json.loads(out)["solutions"]
        assert ours and list(ours[0]) == ["lenses", "overlap", "sensitivity_per_mm", "waist"]


def test_progress_reaches_the_end_and_false_stops():
    seen = []
    quon.match(source={"w0": 0.3, "z": 0}, target={"w0": 0.2}, regions=[(0, 500)],
               progress=lambda f: seen.append(f) is None)
    assert len(seen) == len(set(seen)) > 1 and seen[-1] == 1.0 and seen == sorted(seen)
    calls = []
    quon.match(source={"w0": 0.3, "z": 0}, target={"w0": 0.2}, regions=[(0, 500)],
               progress=lambda f: calls.append(f) or False)
    assert len(calls) == 1

    def fails(_):
        raise RuntimeError("stop here")
    with pytest.raises(RuntimeError, match="stop here"):
        quon.match(source={"w0": 0.3, "z": 0}, target={"w0": 0.2}, regions=[(0, 500)], progress=fails)


@pytest.mark.parametrize("kwargs, error, message", [
    (dict(source={"w0": 0, "z": 0}), ValueError, "w0 must be a positive"),
    (dict(source={"w0": 0.3}), ValueError, "needs w0=MM and z=MM"),
    (dict(source={"w0": 0.3, "z": 0, "q": 1}), ValueError, "no key 'q'"),
    (dict(source={"w0": "wide", "z": 0}), TypeError, "must be a number"),
    (dict(source=3), TypeError, "must be a dict"),
    (dict(target={"w0": 0.1, "z": (600, 500)}), ValueError, "runs backwards"),
    (dict(target={"z": 600}), ValueError, "needs w0"),
    (dict(lenses=[]), ValueError, "empty"),
    (dict(lenses=[100, 0]), ValueError, "focal length 0"),
    (dict(lenses=[float("nan")]), ValueError, "not a finite number"),
    (dict(lenses=[1.0] * 2001), ValueError, "at most 2000"),
    (dict(lenses={"free": (-10, 10)}), ValueError, "one sign"),
    (dict(regions=[(500, 0)]), ValueError, "runs backwards"),
    (dict(regions=[(0, math.inf)]), ValueError, "finite numbers"),
    (dict(regions=[]), ValueError, "regions"),
    (dict(regions=[(0, 100)], count=3), ValueError, "count must be 1 or 2"),
    (dict(min_spacing=-1), ValueError, "spacing"),
    (dict(min_overlap=2), ValueError, "overlap"),
    (dict(wavelength_um=0), ValueError, "wavelength"),
])
def test_bad_arguments(kwargs, error, message):
    args = dict(source={"w0": 0.3, "z": 0}, target={"w0": 0.1}, lenses=[100], regions=[(0, 500)])
    args.update(kwargs)
    with pytest.raises(error, match=message):
        quon.match(**args)


def test_a_cavity_without_a_mode_is_refused():
    with pytest.raises(ValueError, match="not stable"):
        quon.match(source={"w0": 0.3, "z": 0}, target=(half_symmetric(d=300.0, roc=250.0), 2),
                   regions=[(0, 500)])


def test_example_script_runs():
    out = subprocess.run([sys.executable, str(EXAMPLE)], capture_output=True, text=True, env=os.environ)
    assert out.returncode == 0, out.stderr
    assert "searched 100 %" in out.stdout and "solutions with an overlap of at least 0.99" in out.stdout
