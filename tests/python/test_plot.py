"""Setup.plot and Setup.plot_svg: the figures quon-cli's plot writes, from a
script. The drawing itself is checked by the core's figure suite; here, that
the keyword arguments reach it and that its refusals become exceptions."""

import pathlib
import re
import struct
import xml.etree.ElementTree as ET

import pytest

import quon

HALF_SYMMETRIC = pathlib.Path(__file__).resolve().parents[2] / "examples" / "half-symmetric.quon"
SVG = "{http://www.w3.org/2000/svg}"


@pytest.fixture
def design():
    return quon.load(str(HALF_SYMMETRIC))


def test_plot_svg_is_the_file_plot_writes(design, tmp_path):
    out = tmp_path / "beam.svg"
    design.plot(str(out), diameter=True, width_px=500, height_px=300)
    text = design.plot_svg(diameter=True, width_px=500, height_px=300)
    # cairo numbers its surfaces anew in each drawing.
    def unnumbered(svg):
        return re.sub(r"surface\d+", "surface", svg)
    assert unnumbered(out.read_text()) == unnumbered(text)
    root = ET.fromstring(text)
    assert root.tag == SVG + "svg"
    assert root.get("viewBox") == "0 0 500 300"


def test_each_figure_in_each_format(design, tmp_path):
    cases = [
        ("diagram.svg", dict(what="diagram"), b"<?xml"),
        ("beam.pdf", dict(width_mm=85, height_mm=60), b"%PDF-"),
        ("param.png", dict(what="parameter", param="Cavity:d", range=(10, 190), quantity="halftrace",
                           width_px=400, height_px=250), b"\x89PNG"),
    ]
    for name, kwargs, start in cases:
        out = tmp_path / name
        design.plot(str(out), **kwargs)
        data = out.read_bytes()
        assert data.startswith(start), name
    assert struct.unpack(">II", (tmp_path / "param.png").read_bytes()[16:24]) == (400, 250)
    diagram = ET.fromstring((tmp_path / "diagram.svg").read_text())
    assert len(list(diagram.iter(SVG + "image"))) == 1


@pytest.mark.parametrize("kwargs, error, says", [
    (dict(what="caustic"), ValueError, "what must be"),
    (dict(width_px=0, height_px=300), ValueError, "from 120 to 8000 pixels"),
    (dict(width_px=float("nan"), height_px=300), ValueError, "from 120 to 8000 pixels"),
    (dict(width_mm=1e9, height_mm=60), ValueError, "from 30 to 600 mm"),
    (dict(width_px=500), ValueError, "both the width and the height"),
    (dict(width_px=500, height_px=300, width_mm=85, height_mm=60), ValueError, "not both"),
    (dict(what="parameter"), ValueError, "param="),
    (dict(what="parameter", param="Cavity:d", range=(5, 5)), ValueError, "two different finite numbers"),
    (dict(what="parameter", param="Cavity:q", range=(5, 6)), ValueError, "no parameter 'q'"),
    (dict(width_px="wide", height_px=300), TypeError, "width_px"),
])
def test_refusals_name_the_reason(design, kwargs, error, says):
    with pytest.raises(error, match=says):
        design.plot_svg(**kwargs)


def test_a_file_is_written_whole_or_not_at_all(design, tmp_path):
    with pytest.raises(ValueError, match="does not end in"):
        design.plot(str(tmp_path / "beam.jpg"))
    with pytest.raises(OSError, match="cannot write"):
        design.plot(str(tmp_path / "no" / "such" / "beam.svg"))
    unstable = quon.load(str(HALF_SYMMETRIC))
    unstable["Cavity"]["d"] = 300
    existing = tmp_path / "old.svg"
    existing.write_text("old figure\n")
    with pytest.raises(ValueError, match="not stable"):
        unstable.plot(str(existing))
    assert existing.read_text() == "old figure\n"
