"""Baselines from Python: Trace.schedule() gives tessivo-schedule's bytes,
checks and compares as its file does, and writes itself."""

import os
import subprocess

import numpy as np
import pytest

import tessivo
from conftest import TRACES_DIR, report_outputs

SCHEDULE_BASELINE = os.environ.get("TESSIVO_SCHEDULE", "")

# Jobs that queue behind a wide one, so that the policies and orders differ.
TRACE = (
    "; MaxJobs: 6\n; MaxProcs: 4\n"
    "1 0 -1 10 3 -1 -1 3 10\n"
    "2 1 -1 10 4 -1 -1 4 10\n"
    "3 2 -1 2 1 -1 -1 1 2\n"
    "4 3 -1 30 1 -1 -1 1 30\n"
    "5 4 -1 1 2 -1 -1 2 1\n"
    "6 5 -1 5 2 -1 -1 2 5\n")
POLICIES = [("fcfs", "submit"), ("easy", "submit"), ("conservative", "submit"), ("easy", "sjf"),
            ("fcfs", "smallest"), ("conservative", "wfp3")]


def reference(trace_path, policy, order, folder):
    if not SCHEDULE_BASELINE:
        pytest.skip("TESSIVO_SCHEDULE names no tessivo-schedule")
    path = os.path.join(folder, f"{policy}-{order}.schedule")
    ordered = [] if order is None else ["--order", order]
    subprocess.run([SCHEDULE_BASELINE, "--policy", policy, *ordered, "-o", path, trace_path],
                   check=True, stderr=subprocess.DEVNULL)
    return path


@pytest.fixture
def trace_path(tmp_path):
    path = tmp_path / "trace.swf"
    path.write_text(TRACE)
    return str(path)


@pytest.mark.parametrize("policy, order", POLICIES)
def test_the_lines_are_tessivo_schedules(trace_path, tmp_path, policy, order):
    trace = tessivo.Trace(trace_path)
    schedule = trace.schedule(policy, order)
    path = reference(trace_path, policy, order, str(tmp_path))
    with open(path) as file:
        assert schedule.to_text() == file.read()
    assert trace.check(schedule).to_json().replace(f"{policy} schedule", path) == trace.check(path).to_json()
    written = tmp_path / "written.schedule"
    schedule.write(written)
    assert written.read_text() == schedule.to_text()


def test_arrays_check_and_compare(trace_path, tmp_path):
    trace = tessivo.Trace(trace_path)
    fcfs, easy = trace.schedule("fcfs"), trace.schedule("easy")
    arrays = fcfs.arrays()
    assert len(fcfs) == 6 and arrays["offsets"][-1] == len(arrays["processors"])
    assert not arrays["id"].flags.writeable
    assert trace.check_arrays(arrays["id"], arrays["start"], arrays["finish"], arrays["offsets"],
                              arrays["processors"]).passed
    comparison = trace.compare({"fcfs": fcfs, "easy": easy})
    assert all(r.passed for r in comparison.results.values())
    # EASY lets the short jobs pass the wide one: a lower mean wait.
    table = comparison.table()
    assert table.loc["easy", "mean_wait"] < table.loc["fcfs", "mean_wait"]

    paths = [reference(trace_path, p, "submit", str(tmp_path)) for p in ("fcfs", "easy")]
    expected = report_outputs(trace_path, paths, folder=str(tmp_path))["json"].decode()
    import json
    labels = [s["label"] for s in json.loads(expected)["schedules"]]
    got = trace.compare(dict(zip(labels, [fcfs, easy]))).to_json()
    for label, path in zip(labels, paths):
        got = got.replace(f'"file": "{label}"', f'"file": "{path}"')
    assert got == expected


def test_the_recorded_schedule(tmp_path):
    # Job 2 has no recorded wait, job 4 finds one processor of the two it
    # needs: both are left out, as tessivo-schedule leaves them out.
    path = tmp_path / "log.swf"
    path.write_text("; MaxJobs: 4\n; MaxProcs: 2\n"
                    "1 0 0 10 1 -1 -1 1 10\n"
                    "2 1 -1 10 1 -1 -1 1 10\n"
                    "3 2 0 10 1 -1 -1 1 10\n"
                    "4 3 0 10 2 -1 -1 2 10\n")
    trace = tessivo.Trace(path)
    schedule = trace.schedule("recorded")
    assert (schedule.policy, schedule.order) == ("recorded", None)
    assert (len(schedule), schedule.without_wait, schedule.too_few) == (2, 1, 1)
    with open(reference(str(path), "recorded", None, str(tmp_path))) as file:
        assert schedule.to_text() == file.read()
    assert trace.check(schedule).verdict == "incomplete"


def test_refusals(trace_path, tmp_path):
    trace = tessivo.Trace(trace_path)
    with pytest.raises(ValueError, match="unknown policy"):
        trace.schedule("lifo")
    with pytest.raises(ValueError, match="unknown order"):
        trace.schedule("easy", "random")
    with pytest.raises(ValueError, match="the recorded schedule has none"):
        trace.schedule("recorded", "submit")
    with pytest.raises(ValueError):
        trace.schedule("fcfs").write(trace_path)
    with pytest.raises(OSError):
        trace.schedule("fcfs").write(tmp_path / "missing" / "x")


@pytest.mark.skipif(not os.path.exists(os.path.join(TRACES_DIR, "KTH-SP2-log.swf.gz")),
                    reason="the real traces are absent")
@pytest.mark.parametrize("policy", ["fcfs", "easy", "conservative"])
def test_kth_sp2(tmp_path, policy):
    trace_path = os.path.join(TRACES_DIR, "KTH-SP2-log.swf.gz")
    schedule = tessivo.Trace(trace_path).schedule(policy)
    with open(reference(trace_path, policy, "submit", str(tmp_path))) as file:
        assert schedule.to_text() == file.read()
