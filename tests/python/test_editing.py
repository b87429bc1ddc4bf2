"""Structural edits from Python: append, insert, del, move, rename, the
description and the diagram, each one step of the design's history."""

import os
import shutil
import subprocess

import pytest

import quon
from helpers import half_symmetric


def names(s):
    return [e.name for e in s]


def test_a_design_built_element_by_element_is_the_design_built_at_once():
    s = quon.Setup(configuration="linear", wavelength_um=1.064)
    s.append("Flat End Mirror")
    gap = s.append("Propagation", d=100)
    s.append("Curved End Mirror", "OC", ROC=200)
    assert (gap.name, gap.index, gap["d"]) == ("Propagation1", 1, 100.0)
    whole = quon.Setup(configuration="linear", wavelength_um=1.064, elements=[
        ("Flat End Mirror", {}), ("Propagation", {"d": 100}), ("Curved End Mirror", {"ROC": 200}, "OC")])
    assert s == whole and s.to_json() == whole.to_json()
    # Half-symmetric round trip from the flat mirror: B = 2d - 2d^2/R = 100.
    assert s.system_matrix("x")[0, 1] == pytest.approx(100.0, rel=1e-14)


@pytest.mark.parametrize("position, order", [
    (0, ["L", "Flat End Mirror1", "Propagation1", "Curved End Mirror1"]),
    (1, ["Flat End Mirror1", "L", "Propagation1", "Curved End Mirror1"]),
    (-1, ["Flat End Mirror1", "Propagation1", "L", "Curved End Mirror1"]),  # as list.insert
    (3, ["Flat End Mirror1", "Propagation1", "Curved End Mirror1", "L"]),
    (99, ["Flat End Mirror1", "Propagation1", "Curved End Mirror1", "L"]),
    (-99, ["L", "Flat End Mirror1", "Propagation1", "Curved End Mirror1"]),
])
def test_insert_places_the_element_as_list_insert_does(position, order):
    s = half_symmetric()
    added = s.insert(position, "Lens", "L", f=50)
    assert names(s) == order and s["L"]["f"] == 50.0 and added.name == "L"


def test_remove_move_and_rename_and_undo_takes_each_back():
    s = half_symmetric()
    s.append("Lens", f=40)
    start = quon.Setup.from_json(s.to_json())
    del s["Propagation1"]
    assert names(s) == ["Flat End Mirror1", "Curved End Mirror1", "Lens1"] and len(s) == 3
    del s[-1]
    assert names(s) == ["Flat End Mirror1", "Curved End Mirror1"]
    s.move("Flat End Mirror1", -1)
    assert names(s) == ["Curved End Mirror1", "Flat End Mirror1"]
    s.rename(0, "OC")
    assert names(s) == ["OC", "Flat End Mirror1"] and "OC" in s and "Curved End Mirror1" not in s
    for _ in range(4):
        assert s.undo()
    assert s == start
    for _ in range(4):
        assert s.redo()
    assert names(s) == ["OC", "Flat End Mirror1"]


def test_elements_cannot_be_changed_through_the_sequence():
    s = half_symmetric()
    assert isinstance(s.elements, tuple)
    with pytest.raises(AttributeError):
        s.elements.append(("Lens", {"f": 50}))
    assert len(s) == 3 and len(s.elements) == 3


def test_membership_and_repr():
    s = half_symmetric(d=100.0, roc=200.0)
    assert "Propagation1" in s and "Propagation" not in s and 1 not in s
    text = repr(s)
    for words in ("linear", "1.064 um", "3 elements", "length 100.0 mm", "stable"):
        assert words in text
    s["Propagation1"]["d"] = 300.0  # beyond the mirror's radius
    assert "unstable" in repr(s)
    s.configuration = "open"
    assert "stable" not in repr(s)


def test_description_and_diagram_are_read_write_steps():
    s = half_symmetric()
    assert s.diagram is None
    s.description = "half-symmetric"
    s.diagram = {"x": {"parameter": "Propagation1:d", "width": 50},
                 "y": {"parameter": "2:ROC"}}  # a position is read as the element there
    assert s.description == "half-symmetric"
    assert s.diagram == {"x": {"parameter": "Propagation1:d", "width": 50.0},
                         "y": {"parameter": "Curved End Mirror1:ROC", "width": 10.0}}
    assert quon.Setup.from_json(s.to_json()).diagram == s.diagram
    s.rename("Propagation1", "Gap")
    assert s.diagram["x"]["parameter"] == "Gap:d"
    # The element an axis names goes, and the diagram with it, in one step.
    del s["Gap"]
    assert s.diagram is None
    assert s.undo() and s.diagram["x"]["parameter"] == "Gap:d"
    assert s.undo() and s.undo() and s.diagram is None and s.description == "half-symmetric"
    assert s.undo() and s.description == ""


def cli():
    return os.environ.get("QUON_CLI") or shutil.which("quon-cli")


@pytest.mark.skipif(cli() is None, reason="quon-cli is not built (QUON_CLI names it)")
def test_a_diagram_set_in_python_is_the_one_quon_cli_maps(tmp_path):
    s = half_symmetric(d=100.0, roc=200.0)
    s.diagram = {"x": {"parameter": "Propagation1:d", "width": 40},
                 "y": {"parameter": "Curved End Mirror1:ROC", "width": 60}}
    path = tmp_path / "built.quon"
    s.save(str(path))
    done = subprocess.run([cli(), "map", str(path), "--size", "4"], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[0] == "# x Propagation1:d 80 120, y Curved End Mirror1:ROC 170 230"


@pytest.mark.parametrize("edit, error, words", [
    (lambda s: s.append("Mirror"), ValueError, "no element kind 'Mirror'"),
    (lambda s: s.append("Lens", focal=1), KeyError, "a Lens has f"),
    (lambda s: s.append("Lens", f="50"), TypeError, "must be a number"),
    (lambda s: s.append("Lens", "Propagation1"), ValueError, "already used"),
    (lambda s: s.append("Lens", ""), ValueError, "must not be empty"),
    (lambda s: s.insert(1.5, "Lens"), TypeError, "whole number"),
    (lambda s: s.__delitem__("Nope"), KeyError, "the elements are 'Flat End Mirror1', 'Propagation1'"),
    (lambda s: s.__delitem__(3), IndexError, "no element at position 3"),
    (lambda s: s.__delitem__(1.0), TypeError, "name (str) or its position (int)"),
    (lambda s: s.move("Nope", 0), KeyError, "no element named 'Nope'"),
    (lambda s: s.rename("Propagation1", "Curved End Mirror1"), ValueError, "already used by element 2"),
    (lambda s: s.rename("Propagation1", ""), ValueError, "needs a name"),
    (lambda s: setattr(s, "diagram", {"x": {"parameter": "Propagation1:f"}, "y": {"parameter": "1:d"}}),
     KeyError, "a Propagation has d"),
    (lambda s: setattr(s, "diagram", {"x": {"parameter": "Propagation1:d", "width": 0},
                                      "y": {"parameter": "1:d"}}), ValueError, "positive number"),
    (lambda s: setattr(s, "diagram", {"x": {"parameter": "Propagation1:d"}}), TypeError, "diagram must be"),
])
def test_refused_edits_raise_and_change_nothing(edit, error, words):
    s = half_symmetric()
    before = s.to_json()
    with pytest.raises(error) as raised:
        edit(s)
    assert words in str(raised.value)
    assert s.to_json() == before and not s.undo()
