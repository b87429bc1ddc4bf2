"""Tolerance analysis from Python: yields against closed forms, the numbers
of quon-cli, designs that travel by pickle, and a Dask cluster that gives the
local result to the bit."""

import copy
import json
import math
import os
import pickle
import shutil
import subprocess

import pytest

import quon
from helpers import same


def half_symmetric(d=95.0, roc=100.0):
    """Flat mirror, gap d, concave mirror of radius roc (mm): stable for
    0 <= d <= roc."""
    return quon.Setup(configuration="linear", wavelength_um=1.064, elements=[
        ("Flat End Mirror", {}, "HR"), ("Propagation", {"d": d}, "Gap"), ("Curved End Mirror", {"ROC": roc}, "OC")])


def cli():
    path = os.environ.get("QUON_CLI") or shutil.which("quon-cli")
    return path if path and os.path.exists(path) else None


# The gap spread uniformly over 95 +- 10 mm against R = 100 mm: stable for
# the share below R, 3/4, and the harm of the gap is corr(u, [u > 3/4]) = 3/4
# for its quantile u; with the length held to 95 +- 2 mm, 4/20, failing on
# both sides alike (harm 0); normal with sigma 5: Phi(1), longer copies fail.
@pytest.mark.parametrize("spread, targets, expected, harm", [
    ({"Gap:d": ("abs", 10)}, None, 0.75, 0.75),
    ({"Gap:d": ("abs", 10.0, "uniform")}, {"length": (95, 2)}, 0.2, 0.0),
    ({"Gap:d": ("abs", 5, "normal")}, {}, 0.5 * math.erfc(-1 / math.sqrt(2)), None),
])
def test_yield_of_a_length_across_the_stability_edge(spread, targets, expected, harm):
    n = 20000
    r = quon.tolerance(half_symmetric(), spread, targets, samples=n, seed=5)
    assert r["samples"] == n
    assert r["yield"] == pytest.approx(expected, abs=4 * math.sqrt(expected * (1 - expected) / n))
    assert list(r["harm"]) == ["Gap:d"]
    if harm is None:
        assert r["harm"]["Gap:d"] > 0.3
    else:
        assert r["harm"]["Gap:d"] == pytest.approx(harm, abs=4 / math.sqrt(n))


@pytest.mark.skipif(cli() is None, reason="quon-cli is not built (QUON_CLI names it)")
def test_the_result_is_quon_clis(tmp_path, reference_cavity):
    path = tmp_path / "cavity.quon"
    reference_cavity.save(str(path))
    spread = {"1:d": ("abs", 30), "Fold:f": ("rel", 0.02, "normal"), "6:ROC": ("rel", 0.01)}
    mine = quon.tolerance(reference_cavity, spread, {"6:w": (0.137, 0.003)}, samples=3000, seed=11)
    args = [cli(), "tolerance", str(path), "--spread", "1:d=abs:30", "--spread", "Fold:f=rel:0.02:normal",
            "--spread", "6:ROC=rel:0.01", "--target", "6:w=0.137\u00b10.003", "--samples", "3000", "--seed", "11",
            "--json"]
    done = subprocess.run(args, capture_output=True, text=True, check=True)
    theirs = json.loads(done.stdout)
    assert same(mine, theirs)
    assert 0 < mine["passed"] < 3000


@pytest.mark.parametrize("spread, targets, error, message", [
    ({"Gap:d": ("pct", 1)}, None, ValueError, "'pct' in 'Gap:d=pct:1' is neither abs nor rel"),
    ({"Gap:d": ("abs", -1)}, None, ValueError, "must be a positive finite number"),
    ({"Gap:d": ("abs", 1, "flat")}, None, ValueError, "neither uniform nor normal"),
    ({"Gap:q": ("abs", 1)}, None, ValueError, "has no parameter 'q'"),
    ({"Gap:d": "abs:1"}, None, TypeError, "spread 'Gap:d' must be"),
    ({"Gap:d": ("abs", "1")}, None, TypeError, "must be a number"),
    ({}, None, ValueError, "there is no spread"),
    ({"Gap:d": ("abs", 1)}, {"length": 95}, ValueError, "needs (value, tolerance)"),
    ({"Gap:d": ("abs", 1)}, {"HR:size": (1, 1)}, ValueError, "'size' is no quantity"),
])
def test_bad_spreads_and_targets_are_refused(spread, targets, error, message):
    with pytest.raises(error) as caught:
        quon.tolerance(half_symmetric(), spread, targets, samples=10)
    assert message in str(caught.value)


def test_sample_counts_are_checked():
    with pytest.raises(ValueError, match="samples must be at least 1"):
        quon.tolerance(half_symmetric(), {"Gap:d": ("abs", 1)}, samples=0)
    with pytest.raises(ValueError, match="at most 1000000000 samples"):
        quon.tolerance(half_symmetric(), {"Gap:d": ("abs", 1)}, samples=10**9 + 1)


def test_setups_pickle_copy_and_compare(reference_cavity):
    s = reference_cavity
    for twin in (pickle.loads(pickle.dumps(s)), copy.copy(s), copy.deepcopy(s)):
        assert twin == s and twin is not s
        assert twin.to_json() == s.to_json()
        twin["Fold"]["f"] = 80
        assert twin != s and s["Fold"]["f"] == 75
    assert s != "not a design"


@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # the event loop of Debian's tornado
def test_a_cluster_gives_the_local_result_to_the_bit(reference_cavity):
    distributed = pytest.importorskip("distributed")
    spread = {"1:d": ("abs", 30), "Fold:f": ("rel", 0.02, "normal"), "3:d": ("abs", 3),
              "Fold:thetax": ("abs", 0.01), "6:ROC": ("rel", 0.01)}
    targets = {"6:w": (0.137, 0.003)}
    local = quon.tolerance(reference_cavity, spread, targets, samples=3000, seed=9)
    local_stability = quon.tolerance(reference_cavity, spread, samples=200000, seed=9)
    designs = [half_symmetric(d) for d in (50.0, 150.0, 99.0)]
    # Worker processes import the module through the PYTHONPATH they inherit.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        remote = quon.tolerance(reference_cavity, spread, targets, samples=3000, seed=9, client=client, chunks=7)
        remote_stability = quon.tolerance(reference_cavity, spread, samples=200000, seed=9, client=client)
        stable = quon.map_designs(lambda s: s.is_stable("both"), designs, client=client)
    assert same(remote, local)
    assert same(remote_stability, local_stability)
    assert 0 < local["passed"] < 3000
    assert stable == [True, False, True]
    assert quon.map_designs(lambda s: s["Gap"]["d"], designs) == [50.0, 150.0, 99.0]
