"""The per-task table and the trace's records as tables: values checked by
hand on a small trace, and equal to what the metrics are computed from."""

import math

import numpy as np
import pandas as pd
import pytest

import tessivo

# Ids with gaps (1, 4, 9), a task of width 0 (4), a user of -1 (9), a task
# of run time 0 (7), requested times absent (-1), below the run time and
# above it.
TRACE = (
    "; MaxJobs: 9\n; MaxProcs: 4\n"
    #  id submit wait run width cpu mem  req  cpu mem status user
    "1 0 -1 10 2 -1 -1 2 30 -1 1 5\n"
    "4 2 -1 5 0 -1 -1 0 -1 -1 1 6\n"
    "7 3 -1 0 1 -1 -1 1 8 -1 1 5\n"
    "9 4 -1 4 1 -1 -1 1 2 -1 1 -1\n")
SCHEDULE = [(1, 0, 10, [0, 1]), (4, 2, 7, []), (7, 3, 3, [2]), (9, 10, 14, [3])]


@pytest.fixture
def result(tmp_path):
    path = tmp_path / "trace.swf"
    path.write_text(TRACE)
    return tessivo.Trace(str(path)).check(SCHEDULE, tau=10)


def test_the_table_by_hand(result):
    table = result.tasks(as_frame=False)
    assert list(table) == ["id", "user", "submit", "start", "finish", "run", "width", "requested",
                           "estimate", "wait", "turnaround", "slowdown", "bounded_slowdown"]
    expected = {
        "id": [1, 4, 7, 9],
        "user": [5, 6, 5, -1],
        "submit": [0, 2, 3, 4],
        "start": [0, 2, 3, 10],
        "finish": [10, 7, 3, 14],
        "run": [10, 5, 0, 4],
        "width": [2, 0, 1, 1],
        "requested": [30, -1, 8, 2],
        "estimate": [30, 5, 8, 4],
        "wait": [0, 0, 0, 6],
        "turnaround": [10, 5, 0, 10],
        "bounded_slowdown": [1, 1, 1, 1],
    }
    for column, values in expected.items():
        assert table[column].tolist() == values, column
    assert table["slowdown"][[0, 1, 3]].tolist() == [1, 1, 2.5]
    assert math.isnan(table["slowdown"][2])
    assert table["wait"].dtype == np.int64 and table["slowdown"].dtype == np.float64


# The metrics' means are the correctly rounded sum over the count, as
# statistics.fmean computes them (pandas' mean sums pairwise, and may differ
# in the last digit); the real traces check it on large tables.
def test_a_frame_and_the_metrics_agree(result):
    frame = result.tasks()
    assert isinstance(frame, pd.DataFrame) and len(frame) == 4
    metrics = result.metrics
    assert frame["wait"].mean() == metrics["wait"]["mean"]
    assert frame["turnaround"].max() == metrics["turnaround"]["max"]
    assert frame["slowdown"].mean() == metrics["slowdown"]["mean"]  # NaN left out, as the metrics do
    assert frame["bounded_slowdown"].mean() == metrics["bounded_slowdown"]["mean"]


def test_metrics_are_those_of_the_table(result):
    # Every metric of a result, in its order, is named in tessivo.METRICS
    # (the per-user figures follow them).
    keys = [metric["key"] for metric in tessivo.METRICS]
    assert [key for key in result.metrics if key != "users"] == keys
    for metric in tessivo.METRICS:
        assert metric["unit"] in ("count", "seconds", "processor seconds", "ratio")
        assert isinstance(result.metrics[metric["key"]], dict) == metric["distribution"]


def test_a_schedule_that_cannot_be_read_has_no_rows(result, tmp_path):
    trace = tessivo.Trace(str(tmp_path / "trace.swf"))
    table = trace.check(str(tmp_path / "absent.schedule")).tasks(as_frame=False)
    assert all(len(column) == 0 for column in table.values())


def test_the_traces_records(tmp_path):
    path = tmp_path / "trace.swf"
    path.write_text(TRACE)
    trace = tessivo.Trace(str(path))
    frame = trace.task_frame()
    assert list(frame.columns) == ["id", "ready", "duration", "width", "user", "requested", "estimate"]
    assert frame["user"].tolist() == [5, 6, 5, -1]
    assert frame["requested"].tolist() == [30, -1, 8, 2]
    assert frame["estimate"].tolist() == [30, 5, 8, 4]
    assert trace.tasks["estimate"].dtype == np.int32
