"""Structured violations: each kind with the keys that apply to it, the same
from a file and from rows, equal to tessivo-report's JSON, and as a frame."""

import json

import pandas as pd
import pytest

import tessivo
from conftest import report_outputs, rows_of_text

BASE = {"line", "task", "message", "kind"}
TIMES = {"start", "finish"}
RECORD = {"ready", "duration", "width"}

# (schedule on FOUR_TASKS, kind, keys beyond BASE, values expected)
CASES = [
    ("1 0 x 0 1\n", "field", set(), {"line": 1, "task": 1}),
    ("5 0 10 0 1\n", "id_above_task_count", TIMES, {"task": 5, "start": 0, "finish": 10}),
    ("0 0 10 0 1\n", "no_record", TIMES, {"task": 0}),
    ("1 0 10 0 1\n1 10 20 2 3\n", "named_twice", TIMES | RECORD, {"line": 2, "start": 10}),
    ("2 0 20 0\n", "before_ready", TIMES | RECORD, {"ready": 5, "duration": 20, "width": 1}),
    ("1 0 9 0 1\n", "wrong_duration", TIMES | RECORD, {"finish": 9, "duration": 10}),
    ("1 0 10 0 99\n", "processor_above_range", TIMES | RECORD | {"processor", "position"},
     {"processor": 99, "position": 1}),
    ("1 0 10 -1 0\n", "processor_below_zero", TIMES | RECORD | {"processor", "position"},
     {"processor": -1, "position": 0}),
    ("1 0 10 0 1\n2 5 25 1\n", "overlap", TIMES | RECORD | {"processor", "position", "other_task"},
     {"line": 2, "task": 2, "processor": 1, "position": 0, "other_task": 1}),
    ("1 0 10 0\n", "processor_count", TIMES | RECORD | {"count"}, {"count": 1, "width": 2}),
]


@pytest.mark.parametrize("schedule, kind, keys, values", CASES, ids=[c[1] for c in CASES])
def test_each_kind(four_tasks, tmp_path, schedule, kind, keys, values):
    path = tmp_path / "schedule"
    path.write_text(schedule)
    trace = tessivo.Trace(four_tasks)
    result = trace.check(str(path))
    [violation] = result.violations
    assert violation["kind"] == kind
    assert set(violation) == BASE | keys
    assert {k: violation[k] for k in values} == values
    assert kind in tessivo.VIOLATION_KINDS

    rows = rows_of_text(schedule, 10)
    if rows is not None:
        assert trace.check(rows).violations == [violation]

    reference = report_outputs(four_tasks, str(path), folder=str(tmp_path))["json"]
    assert result.to_json().encode() == reference
    assert json.loads(reference)["violations"] == [violation]


def test_every_violation_as_a_frame(four_tasks, tmp_path):
    path = tmp_path / "schedule"
    path.write_text("1 0 10 0 1\n2 5 25 1\n5 0 1 0\n3 0 0 9 9\n")
    frame = tessivo.Trace(four_tasks).check(str(path), all=True).violations_frame()
    assert list(frame.columns) == list(tessivo.VIOLATION_COLUMNS)
    assert frame["kind"].tolist() == ["overlap", "id_above_task_count", "processor_above_range"]
    assert frame["other_task"].tolist()[0] == 1
    assert frame["other_task"].isna().tolist() == [False, True, True]
    assert frame["processor"].tolist()[2] == 9
    assert frame["line"].dtype == pd.Int64Dtype()
    overlaps = frame[frame["kind"] == "overlap"]
    assert overlaps["line"].tolist() == [2]
