"""Comparisons from Python: the JSON equals tessivo-report's on the same
files, each result equals a check of that schedule alone, and the table
holds the CSV table's values."""

import json
import os

import pytest

import tessivo
from conftest import report_outputs, rows_of_text

# Two schedules of FOUR_TASKS that pass, one later than the other, and one
# with an overlap.
EARLY = "1 0 10 0 1\n2 5 25 2\n3 0 0 3\n4 100 150 0 1\n"
LATE = "1 10 20 0 1\n2 20 40 2\n3 0 0 3\n4 100 150 0 1\n"
OVERLAP = "1 0 10 0 1\n2 5 25 1\n"


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as file:
        file.write(text)
    return path


def labels_of(reference):
    return [schedule["label"] for schedule in json.loads(reference)["schedules"]]


def test_the_json_is_the_commands(four_tasks, tmp_path):
    paths = [write(tmp_path, n, t) for n, t in (("early", EARLY), ("late", LATE), ("bad", OVERLAP))]
    reference = report_outputs(four_tasks, paths, folder=str(tmp_path))["json"]
    labels = labels_of(reference)
    trace = tessivo.Trace(four_tasks)
    comparison = trace.compare(dict(zip(labels, paths)))
    assert comparison.to_json().encode() == reference

    # Each result is the check of its schedule alone.
    for label, path in zip(labels, paths):
        assert comparison.results[label].to_json() == trace.check(path).to_json()
    assert [r.verdict for r in comparison.results.values()] == ["passed", "passed", "violation"]
    assert comparison.results[labels[2]].violations[0]["kind"] == "overlap"


def test_rows_and_frames_compare_as_their_files(four_tasks, tmp_path):
    trace = tessivo.Trace(four_tasks)
    rows = rows_of_text(EARLY, 10)
    from conftest import as_frame
    comparison = trace.compare({"rows": rows, "frame": as_frame(rows), "file": write(tmp_path, "s", EARLY)})
    documents = [json.loads(r.to_json()) for r in comparison.results.values()]
    assert documents[0]["metrics"] == documents[1]["metrics"] == documents[2]["metrics"]
    table = comparison.table()
    assert list(table.index) == ["rows", "frame", "file"]
    assert table.loc["rows", "makespan"] == 150


def test_the_table_holds_the_csv_tables_values(four_tasks, tmp_path):
    paths = [write(tmp_path, n, t) for n, t in (("early", EARLY), ("late", LATE), ("bad", OVERLAP))]
    trace = tessivo.Trace(four_tasks)
    table = trace.compare({"early": paths[0], "late": paths[1], "bad": paths[2]}).table()
    assert table.loc["early", "mean_wait"] == 0
    assert table.loc["late", "mean_wait"] == 25 / 4  # waits 10, 15, 0, 0
    assert "mean_wait" in table.loc["early", "best"].split(" ")
    assert table.loc["bad", "tasks"] == 1  # the lines before its overlap
    assert table.loc["bad", "best"] != table.loc["bad", "best"] or "mean_wait" not in table.loc["bad", "best"]
    # The frame pandas reads from tessivo-report's CSV table, to the dtype.
    from conftest import REPORT
    if REPORT:
        import io
        import subprocess
        import pandas
        import pandas.testing
        csv = subprocess.run([REPORT, "--table", "csv", four_tasks, *paths], capture_output=True).stdout
        labels = pandas.read_csv(io.BytesIO(csv))["schedule"].tolist()
        expected = pandas.read_csv(io.BytesIO(csv), index_col=0, keep_default_na=False, na_values=[""],
                                   dtype={"schedule": str, "best": str})
        got = trace.compare(dict(zip(labels, paths))).table()
        pandas.testing.assert_frame_equal(got, expected)


def test_results_made_apart_combine(four_tasks, tmp_path):
    # Each schedule checked alone, its result sent as bytes: the table of
    # the results is the table of the schedules compared together.
    paths = [write(tmp_path, n, t) for n, t in (("early", EARLY), ("late", LATE), ("bad", OVERLAP))]
    trace = tessivo.Trace(four_tasks)
    together = trace.compare(dict(zip(("early", "late", "bad"), paths)))
    apart = {label: tessivo.Result.from_bytes(trace.check(path).to_bytes())
             for label, path in zip(("early", "late", "bad"), paths)}
    combined = tessivo.Comparison.of(apart)
    import pandas.testing
    pandas.testing.assert_frame_equal(combined.table(), together.table())
    with pytest.raises(ValueError, match="made apart"):
        combined.to_json()
    with pytest.raises(TypeError):
        tessivo.Comparison.of({"a": paths[0]})
    with pytest.raises(ValueError, match="two results are labelled '1'"):
        tessivo.Comparison.of({1: apart["early"], "1": apart["late"]})


def check_alone(trace_path, schedule_path):
    """A check in a process of its own: its result travels back pickled."""
    return tessivo.Trace(trace_path).check(schedule_path)


def test_results_from_other_processes(four_tasks, tmp_path):
    import multiprocessing
    from concurrent.futures import ProcessPoolExecutor
    paths = [write(tmp_path, n, t) for n, t in (("early", EARLY), ("late", LATE))]
    with ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn")) as pool:
        results = list(pool.map(check_alone, [four_tasks] * 2, paths))
    trace = tessivo.Trace(four_tasks)
    assert results == [trace.check(path) for path in paths]
    import pandas.testing
    pandas.testing.assert_frame_equal(tessivo.Comparison.of(dict(zip(("early", "late"), results))).table(),
                                      trace.compare({"early": paths[0], "late": paths[1]}).table())


def test_outputs_refuse_an_input(four_tasks, tmp_path):
    path = write(tmp_path, "early", EARLY)
    comparison = tessivo.Trace(four_tasks).compare({"a": path, "b": rows_of_text(LATE, 10)})
    with pytest.raises(ValueError):
        comparison.write_json(path)
    out = tmp_path / "cmp.json"
    comparison.write_json(out)
    assert out.read_text() == comparison.to_json()
    assert comparison.to_html().startswith("<!DOCTYPE html>")



def test_common_tasks_as_the_command(four_tasks, tmp_path):
    # "fewer" passes without a line for task 3, which takes no time: over
    # the common tasks, both are measured on 1, 2 and 4.
    fewer = write(tmp_path, "fewer", "1 0 10 0 1\n2 5 25 2\n4 100 150 0 1\n")
    paths = [write(tmp_path, "late", LATE), fewer]
    reference = report_outputs(four_tasks, paths, "--common-tasks", folder=str(tmp_path))["json"]
    labels = labels_of(reference)
    comparison = tessivo.Trace(four_tasks).compare(dict(zip(labels, paths)), common_tasks=True)
    assert comparison.to_json().encode() == reference
    assert comparison.table().loc[labels[0], "tasks"] == 3
