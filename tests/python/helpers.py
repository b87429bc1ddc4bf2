"""Helpers the test modules share: the shipped examples, designs with closed
forms, and comparisons that treat not-a-number as a value."""

import math
import pathlib

import quon

EXAMPLES = sorted((pathlib.Path(__file__).resolve().parents[2] / "examples").glob("*.quon"))


def same(a, b):
    """Equal numbers, a not-a-number equal to another, recursively."""
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    if isinstance(a, dict) and isinstance(b, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return type(a) is type(b) and a == b


def half_symmetric(d=100.0, roc=200.0, wavelength_um=1.064):
    """Flat mirror, gap d, concave mirror of radius roc (mm)."""
    return quon.Setup(configuration="linear", wavelength_um=wavelength_um, elements=[
        ("Flat End Mirror", {}), ("Propagation", {"d": d}), ("Curved End Mirror", {"ROC": roc})])
