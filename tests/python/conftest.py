"""Fixtures of the Python module's suite.

CTest runs it with PYTHONPATH pointing at the built module; by hand:
    PYTHONPATH=build/python python3 -m pytest -q tests/python
"""

import pytest

import quon


@pytest.fixture
def reference_cavity():
    """The benchmarks' short reference cavity: the tilted fold and the
    Brewster plate make the planes differ."""
    return quon.Setup(configuration="linear", wavelength_um=1.064, elements=[
        ("Flat End Mirror", {}),
        ("Propagation", {"d": 100}),
        ("Curved Mirror", {"f": 75, "thetax": 0.1}, "Fold"),
        ("Propagation", {"d": 60}),
        ("Brewster Plate", {"Index": 1.5, "Plane": 0, "Thickness": 5}),
        ("Propagation", {"d": 40}),
        ("Curved End Mirror", {"ROC": 200}),
    ])
