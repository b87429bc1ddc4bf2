"""Designs in Python: building, editing through the views, files, and the
exceptions bad input raises."""

import os

import numpy as np
import pytest

import quon
from helpers import EXAMPLES, half_symmetric


def test_built_design_names_its_elements_as_the_window_does():
    s = half_symmetric()
    assert [e.name for e in s.elements] == ["Flat End Mirror1", "Propagation1", "Curved End Mirror1"]
    assert [e.kind for e in s.elements] == ["Flat End Mirror", "Propagation", "Curved End Mirror"]
    assert s.configuration == "linear" and s.wavelength_um == 1.064
    # Every parameter of the kind is there, unnamed ones at their defaults.
    assert list(s["Curved End Mirror1"].parameters.keys()) == ["ROC"]
    assert s[1].name == "Propagation1" and s[-1].name == "Curved End Mirror1"


def test_views_write_through_to_the_design():
    s = half_symmetric(d=100.0)
    view = s.elements[1].parameters
    view["d"] = 120
    assert s["Propagation1"]["d"] == 120.0
    s["Propagation1"]["d"] = np.float32(130.5)  # NumPy scalars are numbers too
    assert view["d"] == 130.5 and dict(view) == {"d": 130.5} and "d" in view and len(view) == 1
    # The matrix follows the edit: flat-curved round trip has B = 2d - 2d^2/R.
    assert s.system_matrix("x")[0, 1] == pytest.approx(2 * 130.5 - 2 * 130.5**2 / 200.0, rel=1e-14)
    s.configuration = "ring"
    s.wavelength_um = 0.8
    assert (s.configuration, s.wavelength_um) == ("ring", 0.8)


@pytest.mark.parametrize("make, error, words", [
    (lambda: quon.Setup(elements=[("Mirror", {})]), ValueError, "no element kind 'Mirror'"),
    (lambda: quon.Setup(elements=[("Custom", {})]), ValueError, "no element kind"),
    (lambda: quon.Setup(elements=[("Propagation", {"length": 1})]), KeyError, "has no parameter 'length'"),
    (lambda: quon.Setup(elements=[("Propagation", {"d": "100"})]), TypeError, "must be a number"),
    (lambda: quon.Setup(elements=[("Lens", {}, "A"), ("Lens", {}, "A")]), ValueError, "already used"),
    (lambda: quon.Setup(elements=["Lens"]), TypeError, "an element is"),
    (lambda: quon.Setup(configuration="bow-tie"), ValueError, "no configuration 'bow-tie'"),
    (lambda: quon.Setup(wavelength_um=0), ValueError, "positive number of micrometres"),
    (lambda: quon.Setup(wavelength_um=float("nan")), ValueError, "positive number of micrometres"),
    (lambda: quon.Setup(wavelength_um="1.0"), TypeError, "must be a number"),
    (lambda: half_symmetric()["Lens1"], KeyError, "no element named 'Lens1'"),
    (lambda: half_symmetric()[3], IndexError, "no element at position 3"),
    (lambda: half_symmetric()["Propagation1"]["f"], KeyError, "a Propagation has d"),
    (lambda: half_symmetric()["Propagation1"].__setitem__("d", None), TypeError, "must be a number"),
    (lambda: half_symmetric()["Propagation1"].__setitem__("d", True), TypeError, "must be a number"),
    (lambda: half_symmetric().system_matrix("both"), ValueError, "no plane 'both'"),
    (lambda: half_symmetric().is_stable("z"), ValueError, "no plane 'z'"),
    (lambda: setattr(half_symmetric(), "configuration", "Linear"), ValueError, "no configuration"),
    (lambda: setattr(half_symmetric(), "wavelength_um", -1.0), ValueError, "positive number"),
])
def test_bad_input_raises_a_clear_exception(make, error, words):
    with pytest.raises(error) as raised:
        make()
    assert words in str(raised.value)


def test_non_finite_parameters_flow_on_as_numbers():
    s = half_symmetric()
    s["Propagation1"]["d"] = float("inf")
    assert not s.is_stable("both")
    assert np.isnan(s.system_matrix("x")).any()


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.name)
def test_examples_round_trip_through_text_and_file(path, tmp_path):
    s = quon.load(str(path))
    text = s.to_json()
    assert quon.Setup.from_json(text).to_json() == text
    out = tmp_path / "copy.quon"
    s.save(str(out))
    assert out.read_text() == text
    assert quon.load(str(out)).report() is not None


def test_unreadable_setups_raise_setup_error_with_the_readers_message(tmp_path):
    missing = tmp_path / "missing.quon"
    with pytest.raises(quon.SetupError, match="missing.quon"):
        quon.load(str(missing))
    broken = tmp_path / "broken.quon"
    broken.write_text('{"quon_setup": 1, "configuration": ')
    with pytest.raises(quon.SetupError, match="broken.quon"):
        quon.load(str(broken))
    with pytest.raises(quon.SetupError, match="<text>"):
        quon.Setup.from_json('{"quon_setup": 1, "elements": [{"kind": "Mirror"}]}')
    assert issubclass(quon.SetupError, Exception)


def test_a_failed_save_raises_and_keeps_the_old_file(tmp_path):
    s = half_symmetric()
    with pytest.raises(OSError, match="no-such-folder"):
        s.save(str(tmp_path / "no-such-folder" / "x.quon"))
    # A folder where the file should go: nothing is replaced.
    target = tmp_path / "taken"
    target.mkdir()
    with pytest.raises(OSError):
        s.save(str(target))
    assert target.is_dir() and os.listdir(target) == []


def test_edits_are_commands_on_the_design_document():
    # Every write goes through the same commands as the window's and
    # quon-cli's edits: each is one step that undo takes back bit for bit.
    s = half_symmetric(d=100.0, roc=200.0)
    before = s.to_json()
    s["Propagation1"]["d"] = 150.0
    s.wavelength_um = 0.8
    s.configuration = "ring"
    assert s.undo() and s.configuration == "linear"
    assert s.undo() and s.wavelength_um == 1.064
    assert s.undo() and s["Propagation1"]["d"] == 100.0
    assert s.to_json() == before
    assert not s.undo()
    assert s.redo() and s["Propagation1"]["d"] == 150.0
    # A new edit drops what could be redone.
    s["Propagation1"]["d"] = 120.0
    assert not s.redo()
