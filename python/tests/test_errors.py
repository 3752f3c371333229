"""What is refused, and how: a trace raises TraceError with tessivo's
message; a row of the wrong shape or type raises naming the row; a schedule
file that cannot be read is a result with the verdict "error"."""

import gzip
import os

import numpy as np
import pandas as pd
import pytest

import tessivo
from conftest import report_outputs


@pytest.mark.parametrize("content,message", [
    (None, "file {path} does not exist"),
    ("; MaxNodes: 4\n1 0 0 10 1\n", "can't find  MaxProcs  MaxJobsin file {path}header"),
    ("; MaxJobs: 2147483648\n; MaxNodes: 4\n; MaxProcs: 4\n", "line 1 of the task file: field 3 is out of range"),
    (b"\x1f\x8b\x08\x00broken", None),
])
def test_trace_error_carries_the_message_of_tessivo_report(tmp_path, content, message):
    path = str(tmp_path / "trace.swf")
    if isinstance(content, str):
        open(path, "w").write(content)
    elif content is not None:
        open(path, "wb").write(content)
    schedule = tmp_path / "schedule.txt"
    schedule.write_text("")
    expected = report_outputs(path, str(schedule), folder=tmp_path)["json"].decode()
    with pytest.raises(tessivo.TraceError) as refused:
        tessivo.Trace(path)
    assert f'"message": "{refused.value}"' in expected
    if message:
        assert str(refused.value).strip() == message.format(path=path)


def test_a_header_without_a_task_count_is_read_with_the_records_count(tmp_path):
    path = str(tmp_path / "archive.swf")
    open(path, "w").write("; MaxProcs: 4\n3 0 0 10 2 -1 -1 2 60\n9 5 0 20 4\n12 0 0 -1 1\n")
    with pytest.raises(tessivo.TraceError):
        tessivo.Trace(path)
    trace = tessivo.Trace(path, task_count="records")
    assert (trace.processors, trace.task_count) == (4, 9)
    schedule = tmp_path / "schedule.txt"
    schedule.write_text("3 0 10 0 1\n9 10 30 0 1 2 3\n")
    result = trace.check(str(schedule))
    assert result.passed
    expected = report_outputs(path, str(schedule), "--task-count", "records",
                              outputs=("json", "csv"), folder=tmp_path)
    assert result.to_json().encode() == expected["json"]
    # requested_time: field 9 where the record has one, else the run time.
    assert result.to_csv().encode() == expected["csv"]
    assert [line.split(",")[5] for line in result.to_csv().splitlines()[1:]] == ["60", "20"]
    with pytest.raises(ValueError, match="task_count"):
        tessivo.Trace(path, task_count="jobs")


def test_schedule_file_that_cannot_be_read_is_an_error_result(four_tasks, tmp_path):
    trace = tessivo.Trace(four_tasks)
    missing = str(tmp_path / "missing.schedule")
    broken = tmp_path / "broken.schedule.gz"
    broken.write_bytes(gzip.compress(b"1 0 10 1 2\n2 10 30 1\n")[:-8])  # no trailer
    for path in (missing, str(broken)):
        expected = report_outputs(four_tasks, path, folder=tmp_path)["json"].decode()
        result = trace.check(path)
        assert result.verdict == "error" and not result.passed
        assert result.to_json() == expected
    assert trace.check(tmp_path / "missing.schedule").message.strip() == f"file {missing} does not exist"


GOOD = (1, 0, 10, [1, 2])


@pytest.mark.parametrize("bad_row,error,words", [
    ((1.0, 0, 10, [1, 2]), TypeError, "id is a float"),
    ((1, np.float64(0), 10, [1, 2]), TypeError, "start is a numpy.float64"),
    ((1, 0, True, [1, 2]), TypeError, "finish is a bool"),
    ((1, 0, 10, [1, 2.5]), TypeError, "processor 2 is a float"),
    ((1, 0, "10", [1, 2]), TypeError, "finish is a str"),
    ((1, 0, 10, 1), TypeError, "processors is an int"),
    ((1, 0, 10, "12"), TypeError, "processors is a str"),
    ((1, 0, 10, np.array([1.0, 2.0])), TypeError, "processor 1 is a numpy.float64"),
    ((1, 0, 10), ValueError, "3 values, not 4"),
    ((1, 0, 10, [1], [2]), ValueError, "5 values, not 4"),
    ("1 0 10 1 2", TypeError, "a str, not a sequence"),
    (7, TypeError, "an int, not a sequence"),
])
def test_a_bad_row_is_named(four_tasks, bad_row, error, words):
    trace = tessivo.Trace(four_tasks)
    with pytest.raises(error) as raised:
        trace.check([GOOD, (2, 10, 30, [1]), bad_row])
    assert str(raised.value).startswith("row 3: ")
    assert words in str(raised.value)


def test_bad_columns_and_arrays(four_tasks):
    trace = tessivo.Trace(four_tasks)
    frame = pd.DataFrame({"id": [1, 2], "start": [0.0, 10.0], "finish": [10, 30],
                          "processors": [[1, 2], [1]]})
    with pytest.raises(TypeError, match="^row 1: start is a"):
        trace.check(frame)
    with pytest.raises(ValueError, match="processors"):
        trace.check(frame.drop(columns="processors"))
    ids, starts, finishes = np.array([1, 2]), np.array([0, 10]), np.array([10, 30])
    with pytest.raises(TypeError, match="start is an array of float64"):
        trace.check_arrays(ids, starts.astype(float), finishes, np.array([0, 2, 3]), np.array([1, 2, 1]))
    with pytest.raises(ValueError, match="as many"):
        trace.check_arrays(ids, starts[:1], finishes, np.array([0, 2, 3]), np.array([1, 2, 1]))
    with pytest.raises(ValueError, match="offsets must"):
        trace.check_arrays(ids, starts, finishes, np.array([0, 2, 4]), np.array([1, 2, 1]))
    with pytest.raises(ValueError, match="^row 2: offsets decrease"):
        trace.check_arrays(ids, starts, finishes, np.array([0, 4, 3, ]), np.array([1, 2, 1]))


@pytest.mark.parametrize("tau", [0, -1, float("nan"), float("inf")])
def test_tau_is_a_positive_number_of_seconds(four_tasks, tau):
    # As tessivo-report's --tau: the bounded slowdown needs tau > 0.
    with pytest.raises(ValueError, match="tau needs a positive number of seconds"):
        tessivo.Trace(four_tasks).check([(1, 0, 10, [1, 2])], tau=tau)
