"""A schedule checked from rows, a DataFrame or arrays gives, in to_json(),
the bytes tessivo-report --json writes for its file."""

import json
import pickle

import pytest

import tessivo
from conftest import as_arrays, as_frame, fits_int64, report_outputs, schedule_text

FEASIBLE = [(1, 0, 10, [1, 2]), (2, 10, 30, [1]), (3, 7, 7, [3]), (4, 100, 150, [3, 4])]

# (name, rows): one of each violation, the early ends, and values beyond 32
# bits in every field, the leftmost problem winning.
CASES = [
    ("feasible", FEASIBLE),
    ("empty", []),
    ("incomplete", [(4, 100, 150, [3, 4])]),
    ("complete_without_zero_time_task", [(1, 0, 10, [1, 2]), (2, 10, 30, [1]), (4, 100, 150, [3, 4])]),
    ("id_above_n", [(5, 0, 10, [1, 2])]),
    ("no_record", [(0, 0, 10, [1, 2])]),
    ("named_twice", [(3, 7, 7, [3]), (3, 7, 7, [3])]),
    ("before_ready", [(2, 4, 24, [1])]),
    ("wrong_duration", [(1, 0, 9, [1, 2])]),
    ("duration_never_wraps", [(1, 2147483640, -2147483646, [1, 2])]),
    ("processor_above_m", [(1, 0, 10, [1, 5])]),
    ("processor_below_zero", [(1, 0, 10, [-1, 2])]),
    ("overlap", [(1, 0, 10, [1, 2]), (2, 5, 25, [2])]),
    ("same_processor_twice", [(1, 0, 10, [2, 2])]),
    ("too_few_processors", [(1, 0, 10, [1])]),
    ("too_many_processors", [(1, 0, 10, [0, 1, 2])]),
    ("processors_out_of_order", [(1, 0, 10, [2, 1]), (4, 100, 150, [4, 3]), (2, 10, 30, [1])]),
    ("id_out_of_range", [(2**31, 0, 10, [1, 2])]),
    ("id_below_range", [(-2**31 - 1, 0, 10, [1, 2])]),
    ("start_out_of_range", [(1, 2**40, 10, [1, 2])]),
    ("finish_out_of_range", [(1, 0, -2**63, [1, 2])]),
    ("processor_out_of_range", [(1, 0, 10, [1, 2**31])]),
    ("leftmost_problem", [(1, 2**35, 2**36, [2**33, 1])]),
    ("beyond_64_bits", [(1, 0, 10, [1, 2**70])]),
    ("far_beyond_64_bits", [(-(10**40), 0, 10, [1, 2])]),
    ("second_line_out_of_range", [(1, 0, 10, [1, 2]), (2, 10, 30, [2**32])]),
    ("int32_extremes", [(1, -2**31, 2**31 - 1, [2**31 - 1, -2**31])]),
    ("violations_then_passes", [(1, 0, 10, [1, 2]), (2, 5, 25, [2]), (9, 0, 1, []),
                                (2, 10, 30, [2**31]), (2, 10, 30, [1]), (3, 7, 7, [3]),
                                (4, 100, 150, [3, 4])]),
]


@pytest.mark.parametrize("all_", [False, True], ids=["first", "all"])
@pytest.mark.parametrize("name,rows", CASES, ids=[c[0] for c in CASES])
def test_every_form_gives_the_report_of_the_file(four_tasks, tmp_path, name, rows, all_):
    schedule = tmp_path / "schedule.txt"
    schedule.write_text(schedule_text(rows))
    options = ["--all"] if all_ else []
    expected = report_outputs(four_tasks, str(schedule), *options, folder=tmp_path)["json"].decode()

    trace = tessivo.Trace(four_tasks)
    assert trace.check(str(schedule), all=all_).to_json() == expected
    assert trace.check(rows, all=all_).to_json() == expected
    assert trace.check(iter(rows), all=all_).to_json() == expected
    assert trace.check(as_frame(rows), all=all_).to_json() == expected
    if fits_int64(rows):
        assert trace.check_arrays(*as_arrays(rows), all=all_).to_json() == expected

    # The properties are the document's values, each of the type json.loads
    # gives it, though no document is parsed; the result comes back whole
    # from its bytes and from pickle.
    result = trace.check(rows, all=all_)
    document = json.loads(expected)
    for key in ("violations", "missing_tasks", "metrics"):
        assert same_typed(getattr(result, key), document[key]), key
    for back in (tessivo.Result.from_bytes(result.to_bytes()), pickle.loads(pickle.dumps(result))):
        assert back == result
        assert back.to_json() == expected
        assert same_typed(back.metrics, document["metrics"])


def same_typed(a, b):
    """Equal, and of the same type throughout."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same_typed(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same_typed(x, y) for x, y in zip(a, b))
    return a == b


def test_a_result_read_back(four_tasks, tmp_path):
    trace = tessivo.Trace(four_tasks)
    back = tessivo.Result.from_bytes(trace.check(FEASIBLE).to_bytes())
    assert back.passed and back.tasks(as_frame=False)["wait"].tolist() == [0, 5, 7, 0]
    # The pages need the processors, which a result does not hold.
    with pytest.raises(ValueError, match="read back from bytes has no page"):
        back.to_html()
    # Its JSON is written as every output is, never over an input.
    with pytest.raises(ValueError):
        back.write_json(four_tasks)
    back.write_json(tmp_path / "back.json")
    assert (tmp_path / "back.json").read_text() == back.to_json()
    # Bytes it did not write are refused, saying why.
    for bad, why in ((b"", "it does not begin as one"), (b"{}", "it does not begin as one"),
                     (back.to_bytes()[:-1], "it ends early"), (back.to_bytes() + b"x", "bytes follow its end")):
        with pytest.raises(ValueError, match=why):
            tessivo.Result.from_bytes(bad)


def test_result_properties_agree_with_the_document(four_tasks):
    trace = tessivo.Trace(four_tasks)
    result = trace.check([(1, 0, 10, [1, 2]), (2, 5, 25, [2]), (2, 10, 30, [1])], all=True)
    assert (result.verdict, result.passed) == ("violation", False)
    assert result.message == " task 2 overlaps on processor 2 with task 1 in interval [5,25]".strip()
    assert [v["line"] for v in result.violations] == [2]
    assert result.metrics["tasks"] == 2
    assert result.missing_tasks == []

    incomplete = trace.check([(1, 0, 10, [1, 2])])
    assert incomplete.verdict == "incomplete"
    assert incomplete.missing_tasks == [2, 4]

    passed = trace.check(FEASIBLE, tau=25)
    assert passed.passed and passed.message is None
    assert passed.metrics["bounded_slowdown"]["tau"] == 25


def test_numpy_integers_and_arrays_of_any_integer_type(four_tasks):
    import numpy as np
    trace = tessivo.Trace(four_tasks)
    expected = trace.check(FEASIBLE).to_json()
    rows = [(np.int16(i), np.uint32(s), np.int64(f), np.array(p, dtype=np.uint8)) for i, s, f, p in FEASIBLE]
    assert trace.check(rows).to_json() == expected
    id_, start, finish, offsets, processors = as_arrays(FEASIBLE)
    assert trace.check_arrays(id_.astype(np.int32), start.astype(np.uint64), finish, offsets.astype(np.int32),
                              processors.astype(np.uint16)).to_json() == expected
    # A uint64 beyond int64 is out of range, not a wrapped negative number.
    huge = trace.check_arrays(np.array([1], dtype=np.uint64) * np.uint64(2**64 - 1),
                              start[:1], finish[:1], offsets[:2], processors[:2])
    assert huge.message == "line 1 of the schedule file: field 1 is out of range"


@pytest.mark.parametrize("tau", [10, 25, 0.5, 7.7, 0.3, 12.3, 1e-4])
def test_bounded_slowdown_is_the_exact_quotient(four_tasks, tmp_path, tau):
    # max(1, turnaround / max(run, tau)), the exact rational correctly
    # rounded, tau being the double given: in whole seconds, and with the
    # fractions of a jobs.csv.
    from fractions import Fraction
    header = "job_id,starting_time,finish_time,allocated_resources,final_state\n"
    jobs = tmp_path / "out_jobs.csv"
    jobs.write_text(header + "1,0.25,10.25,1-2,COMPLETED_SUCCESSFULLY\n2,13.5,33.5,1,COMPLETED_SUCCESSFULLY\n"
                    "4,101.125,151.125,3-4,COMPLETED_SUCCESSFULLY\n")
    trace = tessivo.Trace(four_tasks)
    for schedule in (FEASIBLE, jobs):
        tasks = trace.check(schedule, tau=tau).tasks(as_frame=False)
        for turnaround, run, value in zip(tasks["turnaround"], tasks["run"], tasks["bounded_slowdown"]):
            exact = Fraction(float(turnaround)) / max(Fraction(float(run)), Fraction(tau))
            assert value == float(max(Fraction(1), exact)), (turnaround, run, tau)
