"""The shipped Python example runs and finds its angle, with and without
matplotlib."""

import os
import pathlib
import subprocess
import sys

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "z_cavity_fold_angle.py"


@pytest.mark.parametrize("matplotlib", [True, False])
def test_fold_angle_example(tmp_path, matplotlib):
    plot = tmp_path / "fold.png"
    hide = "" if matplotlib else "import sys; sys.modules['matplotlib'] = None; "
    code = hide + "import runpy, sys; sys.argv = ['example', %r]; runpy.run_path(%r, run_name='__main__')" % (
        str(plot), str(SCRIPT))
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=os.environ)
    assert out.returncode == 0, out.stderr
    assert "fold angle: 0.153" in out.stdout
    if matplotlib:
        pytest.importorskip("matplotlib")
        assert plot.stat().st_size > 0
    else:
        assert "matplotlib is not installed" in out.stdout and not plot.exists()


def test_solver_example(tmp_path):
    script = SCRIPT.parent / "solve_z_cavity.py"
    design = tmp_path / "solved.quon"
    out = subprocess.run([sys.executable, str(script), str(design)], capture_output=True, text=True,
                         env=os.environ)
    assert out.returncode == 0, out.stderr
    assert "round on OC: found" in out.stdout
    assert "applied: Long arm d =" in out.stdout and design.stat().st_size > 0


def test_tolerance_example():
    script = SCRIPT.parent / "tolerance_z_cavity.py"
    out = subprocess.run([sys.executable, str(script), "2000"], capture_output=True, text=True, env=os.environ)
    assert out.returncode == 0, out.stderr
    assert "stable in both planes: 100.0 % of 2000 copies" in out.stdout
    assert "most harmful first" in out.stdout and "Fold 2:f" in out.stdout
