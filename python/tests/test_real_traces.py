"""FCFS schedules of the real traces (TESSIVO_TRACES_DIR; skipped when
absent), made by tessivo-schedule: checked as arrays, and the smallest as a
DataFrame, they give tessivo-report's JSON. CEA-Curie is left to the
benchmark (bench/python_check): reading its schedule into arrays line by
line, as here, takes minutes."""

import os
import statistics
import subprocess

import numpy as np
import pytest

import tessivo
from conftest import TRACES_DIR, as_frame, report_outputs

SCHEDULE_BASELINE = os.environ.get("TESSIVO_SCHEDULE", "")
# The traces whose schedules take a few seconds at most.
TRACES = ["KTH-SP2-log", "NASA-iPSC-1993-3.1-cln", "hpc2n", "theta_2023",
          "DOST-ASTI_COARE-Saliksik-2020-cln", "LLNL-Atlas-2006-2.1-cln", "UniLu-Gaia-2014-1", "LCG"]


def schedule_arrays(path):
    """A schedule file of numbers alone as check_arrays' five arrays."""
    with open(path) as file:
        lines = [np.array(line.split(), dtype=np.int64) for line in file if line.strip()]
    heads = np.array([line[:3] for line in lines], dtype=np.int64).reshape(-1, 3)
    lengths = np.array([len(line) - 3 for line in lines], dtype=np.int64)
    offsets = np.concatenate([[0], np.cumsum(lengths)])
    processors = np.concatenate([line[3:] for line in lines]) if lines else np.array([], np.int64)
    # int32 processors are borrowed by the check, not copied: that path too.
    processors = processors.astype(np.int32)
    return heads[:, 0], heads[:, 1], heads[:, 2], offsets, processors


@pytest.mark.parametrize("name", TRACES)
def test_fcfs_schedule_of_a_real_trace(tmp_path, name):
    trace_path = os.path.join(TRACES_DIR, name + ".swf.gz")
    if not os.path.exists(trace_path):
        pytest.skip(f"{trace_path} is absent")
    if not SCHEDULE_BASELINE:
        pytest.skip("TESSIVO_SCHEDULE names no tessivo-schedule")
    schedule = str(tmp_path / "fcfs.schedule")
    made = subprocess.run([SCHEDULE_BASELINE, "--policy", "fcfs", "--line-order", "random",
                           "--seed", "1", "-o", schedule, trace_path], stderr=subprocess.DEVNULL)
    if made.returncode != 0:
        # A header tessivo refuses (theta_2023 has no MaxJobs): the same message.
        open(schedule, "w").close()
        expected = report_outputs(trace_path, schedule, folder=tmp_path)["json"].decode()
        with pytest.raises(tessivo.TraceError) as refused:
            tessivo.Trace(trace_path)
        assert f'"message": "{refused.value}"' in expected
        return
    expected = report_outputs(trace_path, schedule, folder=tmp_path)["json"].decode()
    trace = tessivo.Trace(trace_path)
    arrays = schedule_arrays(schedule)
    result = trace.check_arrays(*arrays)
    assert result.to_json() == expected
    assert result.passed
    # The result, written as bytes and read back, is the same value.
    back = tessivo.Result.from_bytes(result.to_bytes())
    assert back == result and back.to_json() == expected
    # The metrics' means are those of the per-task table, to the last digit.
    table = result.tasks(as_frame=False)
    for column in ("wait", "turnaround", "slowdown", "bounded_slowdown"):
        values = table[column][~np.isnan(table[column])] if column == "slowdown" else table[column]
        assert statistics.fmean(values.tolist()) == result.metrics[column]["mean"], column
    if name == "KTH-SP2-log":
        id_, start, finish, offsets, processors = arrays
        rows = [(i, s, f, processors[offsets[k]:offsets[k + 1]].tolist())
                for k, (i, s, f) in enumerate(zip(id_.tolist(), start.tolist(), finish.tolist()))]
        assert trace.check(as_frame(rows)).to_json() == expected
