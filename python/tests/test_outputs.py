"""The page, the chart, the jobs table and the JSON written from a result
are tessivo-report's --html, --svg, --csv and --json for the same files,
byte for byte; an output never replaces an input."""

import os

import pytest

import tessivo
from conftest import report_outputs, schedule_text

OUTPUTS = ("json", "html", "svg", "csv")

CASES = {
    "passed": [(1, 0, 10, [1, 2]), (2, 10, 30, [1]), (3, 7, 7, [3]), (4, 100, 150, [4, 3])],
    "overlap": [(1, 0, 10, [1, 2]), (2, 5, 25, [2]), (4, 100, 150, [3, 4])],
    "incomplete": [(4, 100, 150, [3, 4])],
}


@pytest.mark.parametrize("all_", [False, True], ids=["first", "all"])
@pytest.mark.parametrize("case", CASES)
def test_outputs_are_tessivo_reports(four_tasks, tmp_path, case, all_):
    schedule = str(tmp_path / "schedule.txt")
    with open(schedule, "w") as file:
        file.write(schedule_text(CASES[case]))
    expected = report_outputs(four_tasks, schedule, *(["--all"] if all_ else []), outputs=OUTPUTS,
                              folder=tmp_path)
    trace = tessivo.Trace(four_tasks)
    for result in (trace.check(schedule, all=all_), trace.check(CASES[case], all=all_, name=schedule)):
        for name in OUTPUTS:
            target = tmp_path / f"written.{name}"
            getattr(result, "write_" + name)(target)
            assert target.read_bytes() == expected[name], name
        assert result.to_html().encode() == expected["html"]
        assert "<iframe" in result._repr_html_() and "&lt;svg" in result._repr_html_()


def test_an_output_never_replaces_an_input(four_tasks, tmp_path):
    schedule = tmp_path / "schedule.txt"
    schedule.write_text(schedule_text(CASES["passed"]))
    trace = tessivo.Trace(four_tasks)
    result = trace.check(schedule)
    os.link(four_tasks, tmp_path / "another name of the trace")
    for path in (four_tasks, str(schedule), str(tmp_path / "another name of the trace")):
        before = open(path, "rb").read()
        with pytest.raises(ValueError, match="would overwrite"):
            result.write_html(path)
        assert open(path, "rb").read() == before
    with pytest.raises(OSError, match="no-such-folder"):
        result.write_svg(tmp_path / "no-such-folder" / "chart.svg")
    assert sorted(os.listdir(tmp_path)) == ["another name of the trace", "schedule.txt", "trace.swf"]
