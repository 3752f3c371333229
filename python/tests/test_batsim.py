"""A Batsim jobs.csv checked from Python is tessivo-report's check of the
same files, output for output; a JSON workload is a trace like any other."""

import numpy as np
import pytest

import tessivo
from conftest import report_outputs

HEADER = ("job_id,workload_name,profile,submission_time,requested_number_of_resources,"
          "requested_time,success,final_state,starting_time,execution_time,finish_time,"
          "waiting_time,turnaround_time,stretch,allocated_resources,consumed_energy,metadata\n")


def jobs_row(job, state, start, finish, resources, workload="w0"):
    return (f"{job},{workload},delay,0,1,-1,1,{state},{start},0,{finish},0,0,1,"
            f"\"{resources}\",-1,\n")


ROWS = {
    # Times with fractions, a rejected job.
    "passed": [jobs_row(1, "COMPLETED_SUCCESSFULLY", "0.000000", "10.000000", "1-2"),
               jobs_row(2, "COMPLETED_SUCCESSFULLY", "10.500000", "30.500000", "1"),
               jobs_row(4, "REJECTED", "", "", "")],
    "overlap": [jobs_row(1, "COMPLETED_SUCCESSFULLY", "0", "10", "1-2"),
                jobs_row(2, "COMPLETED_SUCCESSFULLY", "9.75", "29.75", "1"),
                jobs_row(4, "COMPLETED_SUCCESSFULLY", "100.25", "150.25", "3-4")],
}


@pytest.mark.parametrize("case", ROWS)
def test_a_jobs_file_gets_tessivo_reports_outputs(four_tasks, tmp_path, case):
    jobs = str(tmp_path / "out_jobs.csv")
    with open(jobs, "w") as file:
        file.write(HEADER + "".join(ROWS[case]))
    outputs = ("json", "html", "svg", "csv")
    expected = report_outputs(four_tasks, jobs, "--all", outputs=outputs, folder=tmp_path)
    result = tessivo.Trace(four_tasks).check(jobs, all=True)
    for name in outputs:
        target = tmp_path / f"written.{name}"
        getattr(result, "write_" + name)(target)
        assert target.read_bytes() == expected[name], name
    assert result.verdict == ("passed" if case == "passed" else "violation")


def test_fractions_rejections_and_options(four_tasks, tmp_path):
    jobs = tmp_path / "out_jobs.csv"
    jobs.write_text(HEADER + "".join(ROWS["passed"]) +
                    jobs_row(4, "COMPLETED_SUCCESSFULLY", "0", "1", "3", workload="w1"))
    trace = tessivo.Trace(four_tasks)
    # Both workloads: job 4 rejected in one and run in the other.
    assert trace.check(jobs).violations[0]["message"] == "line 5 of the jobs file: job 4 is on line 4 too"
    result = trace.check(jobs, workload="w0")
    assert result.passed
    assert result.rejected_tasks == [4]
    assert result.metrics["makespan"] == 30.5
    tasks = result.tasks(as_frame=False)
    assert tasks["start"].dtype == np.float64
    assert list(tasks["start"]) == [0.0, 10.5]
    assert list(tasks["wait"]) == [0.0, 5.5]
    # 0.5 s early passes within half a second, not within less.
    early = tmp_path / "early.csv"
    early.write_text(HEADER + jobs_row(1, "COMPLETED_SUCCESSFULLY", "0", "10", "1-2") +
                     jobs_row(2, "COMPLETED_SUCCESSFULLY", "4.5", "24.5", "3") +
                     jobs_row(4, "COMPLETED_SUCCESSFULLY", "100", "150", "1-2"))
    assert trace.check(early, time_tolerance=0.5).passed
    assert trace.check(early, time_tolerance="0.499999").verdict == "violation"
    with pytest.raises(ValueError):
        trace.check(early, time_tolerance=-1)


def test_a_json_workload_is_a_trace(tmp_path):
    workload = tmp_path / "workload.json"
    workload.write_text('{"nb_res": 4, "jobs": ['
                        '{"id": 1, "subtime": 0.5, "res": 2, "profile": "d"},'
                        '{"id": "2", "subtime": 1, "res": 1, "profile": "smpi"}],'
                        '"profiles": {"d": {"type": "delay", "delay": 4.709164},'
                        '"smpi": {"type": "smpi"}}}')
    trace = tessivo.Trace(workload)
    assert (trace.processors, trace.task_count) == (4, 2)
    assert list(trace.tasks["duration"]) == [4, -1]
    jobs = tmp_path / "out_jobs.csv"
    jobs.write_text(HEADER + jobs_row(1, "COMPLETED_SUCCESSFULLY", "0.500000", "5.209164", "0-1") +
                    jobs_row(2, "COMPLETED_SUCCESSFULLY", "1", "2.5", "3"))
    result = trace.check(jobs)
    assert result.passed, result.message
    assert result.notes["unchecked_durations"] == 1 and result.rejected_tasks == []
    # A schedule in tessivo's format is for an SWF trace, and so is a
    # baseline: a workload's schedule is Batsim's own.
    refused = trace.check([(1, 1, 5, [0, 1])])
    assert refused.verdict == "error"
    assert "needs an SWF trace" in refused.message
    with pytest.raises(ValueError, match="the trace is a Batsim workload"):
        trace.schedule("fcfs")


def test_times_beyond_32_bits_are_held_whole(tmp_path):
    # Batsim workloads hold a user's "unlimited" request as a walltime far
    # beyond 32 bits, and a workload may run for longer than 68 years of
    # seconds: the workload is read, and every table and output holds the
    # times whole.
    workload = tmp_path / "workload.json"
    workload.write_text('{"nb_res": 4, "jobs": ['
                        '{"id": 1, "subtime": 0, "res": 2, "walltime": 3240000000, "profile": "d"},'
                        '{"id": 2, "subtime": 3000000000, "res": 1, "walltime": 20, "profile": "long"}],'
                        '"profiles": {"d": {"type": "delay", "delay": 10},'
                        '"long": {"type": "delay", "delay": 2500000000}}}')
    trace = tessivo.Trace(workload)
    assert trace.tasks["requested"].dtype == np.int64
    assert list(trace.tasks["requested"]) == [3240000000, 20]
    assert list(trace.tasks["ready"]) == [0, 3000000000]
    assert list(trace.tasks["duration"]) == [10, 2500000000]
    jobs = tmp_path / "out_jobs.csv"
    jobs.write_text(HEADER + jobs_row(1, "COMPLETED_SUCCESSFULLY", "0", "10", "0-1") +
                    jobs_row(2, "COMPLETED_SUCCESSFULLY", "3000000001", "5500000001", "3"))
    result = trace.check(jobs)
    assert result.passed, result.message
    assert result.metrics["last_finish"] == 5500000001
    tasks = result.tasks(as_frame=False)
    assert tasks["submit"].tolist() == [0, 3000000000] and tasks["finish"].tolist() == [10, 5500000001]
    assert tasks["wait"].tolist() == [0, 1]
    late = tmp_path / "late_jobs.csv"
    late.write_text(HEADER + jobs_row(1, "COMPLETED_SUCCESSFULLY", "0", "10", "0-1") +
                    jobs_row(2, "COMPLETED_SUCCESSFULLY", "2999999999.5", "5499999999.5", "3"))
    refused = trace.check(late)
    assert refused.violations[0]["kind"] == "before_ready"
    assert refused.violations[0]["ready"] == 3000000000


def test_violations_frame_keeps_the_fractions(four_tasks, tmp_path):
    jobs = tmp_path / "out_jobs.csv"
    jobs.write_text(HEADER + "".join(ROWS["overlap"]))
    frame = tessivo.Trace(four_tasks).check(jobs, all=True).violations_frame()
    overlap = frame[frame["kind"] == "overlap"].iloc[0]
    assert (overlap["start"], overlap["finish"]) == (9.75, 29.75)
    assert str(frame["start"].dtype) == "Float64"
    assert str(frame["processor"].dtype) == "Int64"


def test_a_result_is_the_same_whatever_it_is_compared_with(four_tasks, tmp_path):
    # A schedule in whole seconds beside a jobs.csv with fractions: each
    # result equals its check alone, and the whole seconds stay integers.
    whole = tmp_path / "whole.schedule"
    whole.write_text("1 0 10 0 1\n2 5 25 2\n3 0 0 3\n4 100 150 0 1\n")
    jobs = tmp_path / "out_jobs.csv"
    jobs.write_text(HEADER + "".join(ROWS["passed"]))
    trace = tessivo.Trace(four_tasks)
    together = trace.compare({"whole": whole, "jobs": jobs})
    assert together.results["whole"] == trace.check(whole, name="whole")
    assert together.results["jobs"] == trace.check(jobs, name="jobs")
    assert together.results["whole"].tasks(as_frame=False)["start"].dtype == np.int32
    assert together.results["jobs"].tasks(as_frame=False)["start"].dtype == np.float64
