"""tessivo-sweep and tessivo.sweep: the plan and its errors, the windows,
the cells and their rows, reruns, a sweep stopped or killed, the
statistics, the summaries (LaTeX through pdflatex), the page (in
Chromium) and the cells run on a Dask cluster."""

import csv
import hashlib
import math
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import textwrap
import time
import zlib

import numpy as np
import pytest

import tessivo
from tessivo._sweep.plan import PlanError, load_plan

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def sweep_command(*arguments, **options):
    """tessivo-sweep with `arguments`, as the module runs it."""
    return subprocess.run([sys.executable, "-m", "tessivo._sweep", *arguments], capture_output=True, text=True,
                          **options)


def trace_text(jobs=40, processors=8, seed=3):
    """An SWF trace of `jobs` jobs on `processors` processors, with user ids
    and requested times, submitted in bursts."""
    rng = random.Random(seed)
    lines = [f"; MaxJobs: {jobs}", f"; MaxRecords: {jobs}", f"; MaxProcs: {processors}",
             f"; MaxNodes: {processors}", "; UnixStartTime: 1000000000"]
    submit = 100
    for job in range(1, jobs + 1):
        submit += rng.choice((0, 0, 5, 40, 300))
        run = rng.randint(1, 400)
        width = rng.choice((1, 1, 2, 4, processors))
        lines.append(f"{job} {submit} -1 {run} {width} -1 -1 {width} {run * 2} -1 1 {rng.randint(1, 4)} "
                     "1 -1 1 -1 -1 -1")
    return "\n".join(lines) + "\n"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    return path


def rows_of(folder):
    with open(folder / "cells.csv", newline="") as file:
        return list(csv.DictReader(file))


def keyed(rows):
    return {(r["trace"], r["scheduler"], r["window"]): r for r in rows}


@pytest.fixture
def study(tmp_path):
    """A folder with a trace of 40 jobs and a plan's folder beside it."""
    write(tmp_path / "traces" / "small.swf", trace_text())
    return tmp_path


PLAN_ERRORS = [
    # (plan text, the line named, words of the message)
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers\n", 3, "Expected ']'"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nfcfs = { policy = \"fcfs\" }\n[report]\nrefrence = \"x\"\n",
     6, "[report] has no key 'refrence'"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nfcfs = { polcy = \"fcfs\" }\n", 4,
     "the scheduler 'fcfs' has no key 'polcy'"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nfcfs = { policy = \"fifo\" }\n", 4,
     "unknown policy 'fifo' (the policies: fcfs, easy, conservative, recorded)"),
    ("[traces]\nsmall = \"traces/small.swf\"\n\n[schedulers]\n[schedulers.mine]\ntimeout = 3\n", 5,
     "the scheduler 'mine' has no kind"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nr = { policy = \"recorded\", order = \"sjf\" }\n", 4,
     "the recorded schedule has no queue to order"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nmine = { files = \"runs/{trace}/{windw}.s\" }\n", 4,
     "unknown placeholder {windw}"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\next = { command = \"python3 s.py\" }\n", 4,
     "command is a list of its arguments"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nfcfs = { policy = \"fcfs\" }\n[report]\n"
     "reference = \"easy\"\n", 6, "the reference 'easy' is none of the schedulers"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nfcfs = { policy = \"fcfs\" }\n[windows]\njobs = 10\n"
     "count = 32\n", 7, "has 40 tasks, so 31 starts for windows of 10 jobs, fewer than the 32 windows"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nfcfs = { policy = \"fcfs\" }\n[windows]\ncount = 2\n", 5,
     "[windows] has no jobs"),
    ("[traces]\nsmall = \"traces/small.swf\"\n[schedulers]\nfcfs = { policy = \"fcfs\" }\n[report]\ntau = -1\n", 6,
     "tau is a positive number of seconds"),
    ("[traces]\n\"../up\" = \"traces/small.swf\"\n[schedulers]\nfcfs = { policy = \"fcfs\" }\n", 2,
     "a trace name '../up' names files of the results"),
]


@pytest.mark.parametrize("text, line, words", PLAN_ERRORS)
def test_plan_errors_name_their_line_and_run_nothing(study, text, line, words):
    plan = write(study / "plan.toml", text)
    with pytest.raises(PlanError) as raised:
        tessivo.sweep(plan, study / "out", progress=False)
    message = str(raised.value)
    assert message.startswith(f"{plan}:{line}: "), message
    assert words in message, message
    assert not (study / "out").exists()


def test_the_command_refuses_a_plan_with_status_2_and_a_dict_plan_names_its_key(study):
    plan = write(study / "plan.toml", PLAN_ERRORS[3][0])
    run = sweep_command(str(plan), "-o", str(study / "out"))
    assert run.returncode == 2
    assert run.stderr == f"tessivo-sweep: {plan}:4: unknown policy 'fifo' (the policies: fcfs, easy, " \
                         "conservative, recorded)\n"
    with pytest.raises(PlanError, match=r"^plan: the scheduler 'x' has no kind"):
        load_plan({"traces": {"small": "traces/small.swf"}, "schedulers": {"x": {}}}, base=study)
    assert sweep_command("--help").returncode == 0


def test_mangled_plans_are_plan_errors_or_plans(study):
    # Bytes of a valid plan cut, doubled and replaced at random: each is
    # read, or refused as a PlanError, never anything else.
    valid = textwrap.dedent("""\
        [traces]
        small = { file = "traces/small.swf", task_count = "records" }
        [schedulers]
        fcfs = { policy = "fcfs", order = "sjf" }
        mine = { files = "runs/{trace}/{window}.schedule" }
        ext = { command = ["python3", "s.py", "{trace_file}"], timeout = 5 }
        [windows]
        jobs = 8
        count = 3
        seed = 1
        [report]
        reference = "mine"
        tau = 7.5
        """).encode()
    rng = random.Random(11)
    for _ in range(400):
        data = bytearray(valid)
        for _ in range(rng.randint(1, 4)):
            at = rng.randrange(len(data))
            action = rng.randrange(3)
            if action == 0:
                del data[at:at + rng.randint(1, 12)]
            elif action == 1:
                data[at:at] = data[rng.randrange(len(data)):][:rng.randint(1, 12)]
            else:
                data[at] = rng.choice(b"[]{}=\",.#\n x0-_")
        path = study / "mangled.toml"
        path.write_bytes(bytes(data))
        try:
            load_plan(path)
        except PlanError as failure:
            assert str(failure).startswith(str(path) + ":")


def test_the_readme_plan_is_a_plan(tmp_path):
    with open(os.path.join(ROOT, "README.md")) as file:
        readme = file.read()
    text = readme[readme.index("# study.toml"):]
    text = text[:text.index("```")]
    plan = load_plan(write(tmp_path / "study.toml", text))
    assert [s.kind for s in plan.schedulers] == ["policy", "policy", "policy", "files", "command"]
    assert (plan.windows.jobs, plan.windows.count, plan.reference) == (1024, 100, "fcfs")


def test_a_mangled_cells_table_is_read_or_refused(study):
    plan = policy_plan(study)
    tessivo.sweep(plan, study / "out", processes=1, progress=False)
    table = (study / "out" / "cells.csv").read_bytes()
    rng = random.Random(5)
    for _ in range(40):
        data = bytearray(table)
        for _ in range(rng.randint(1, 3)):
            at = rng.randrange(len(data))
            data[at:at + rng.randint(0, 30)] = bytes(rng.choice(b",\"\nx9") for _ in range(rng.randint(0, 3)))
        (study / "out" / "cells.csv").write_bytes(bytes(data))
        try:
            result = tessivo.sweep(plan, study / "out", processes=1, progress=False)
        except PlanError as failure:
            assert "is not a cells table" in str(failure)
            continue
        # Every cell has one row again, whatever the damage was (a row
        # whose key was damaged stays, as a cell the plan does not name).
        assert result.cells_run + result.cells_kept == 8
        rows = rows_of(study / "out")
        assert len(keyed(rows)) == len(rows)
        assert rows[:8] == sorted(rows[:8], key=lambda r: (int(r["window"]), r["scheduler"] != "fcfs"))
        assert all(r["trace"] == "small" and r["scheduler"] in ("fcfs", "easy-sjf") for r in rows[:8])


def policy_plan(study, windows="[windows]\njobs = 10\ncount = 4\nseed = 5\n", extra=""):
    return write(study / "plan.toml", textwrap.dedent(f"""\
        [traces]
        small = "traces/small.swf"
        [schedulers]
        fcfs = {{ policy = "fcfs" }}
        easy-sjf = {{ policy = "easy", order = "sjf" }}
        """) + extra + windows)


def test_windows_are_the_ones_trace_window_cuts(study):
    plan = policy_plan(study)
    run = sweep_command(str(plan), "-o", str(study / "out"), "--windows-only")
    assert run.returncode == 0, run.stderr
    trace = tessivo.Trace(study / "traces" / "small.swf")
    # Distinct starts drawn by numpy's default_rng(seed) among the
    # 40 - 10 + 1 there are, in id order.
    expected = sorted(int(trace.task_ids[p]) for p in np.random.default_rng(5).choice(31, size=4, replace=False))
    written = sorted(int(p.stem) for p in (study / "out" / "windows" / "small").iterdir())
    assert written == expected
    for first in written:
        window = trace.window(first, 10)
        assert (study / "out" / "windows" / "small" / f"{first}.swf").read_text() == window.text
        assert window.task_count == 10 and window.processors == trace.processors
        assert list(window.task_ids) == list(range(1, 11))
        assert min(window.tasks["ready"]) == 0
    with pytest.raises(ValueError, match="holds 1 to 3 jobs, not 4"):
        trace.window(38, 4)
    with pytest.raises(ValueError, match="has the id 41"):
        trace.window(41, 1)


# Where this tessivo is, for the schedulers' scripts.
MODULE_PATH = os.path.dirname(os.path.dirname(os.path.abspath(tessivo.__file__)))
SCRIPTS = {
    # Writes the FCFS schedule of the trace it is given.
    "fcfs.py": f"import sys\nsys.path.insert(0, {MODULE_PATH!r})\nimport tessivo\n"
               "sys.stdout.write(tessivo.Trace(sys.argv[1]).schedule('fcfs').to_text())\n",
    "fails.py": "import sys\nprint('no model loaded', file=sys.stderr)\nsys.exit(3)\n",
    "sleeps.py": "import time\ntime.sleep(30)\n",
}


def every_kind_plan(study):
    for name, text in SCRIPTS.items():
        write(study / name, text)
    trace = tessivo.Trace(study / "traces" / "small.swf")
    # A files scheduler's schedules: one that passes, one with a violation
    # (its first line named twice), and none for the other windows.
    plan = policy_plan(study, extra=textwrap.dedent("""\
        recorded = { policy = "recorded" }
        mine = { files = "runs/{trace}/{window}.schedule" }
        script = { command = ["%s", "fcfs.py", "{trace_file}"] }
        broken = { command = ["%s", "fails.py"] }
        slow = { command = ["%s", "sleeps.py"], timeout = 0.5 }
        """ % ((sys.executable,) * 3)))
    plan_value = load_plan(plan)
    from tessivo._sweep.run import draw_windows
    first, second = draw_windows(plan_value, plan_value.traces[0], trace.task_ids)[:2]
    good = trace.window(int(first), 10).schedule("easy").to_text()
    write(study / "runs" / "small" / f"{first}.schedule", good)
    lines = trace.window(int(second), 10).schedule("easy").to_text().splitlines(keepends=True)
    write(study / "runs" / "small" / f"{second}.schedule", lines[0] + lines[0] + "".join(lines[2:]))
    return plan, trace, first, second


def test_every_kind_of_scheduler_gives_its_row(study):
    plan, trace, first, second = every_kind_plan(study)
    result = tessivo.sweep(plan, study / "out", processes=2, progress=False)
    rows = keyed(rows_of(study / "out"))
    windows = sorted({w for (_, _, w) in rows}, key=int)
    assert len(rows) == 4 * 7 and len(windows) == 4 and first in windows
    assert result.cells_run == 28
    assert result.failed == len([r for r in rows.values() if r["verdict"] != "passed"]) == 15
    for window in windows:
        assert rows[("small", "fcfs", window)]["verdict"] == "passed"
        assert rows[("small", "script", window)]["verdict"] == "passed"
        broken = rows[("small", "broken", window)]
        assert (broken["verdict"], broken["message"]) == ("error", "command exited with status 3: no model loaded")
        assert rows[("small", "slow", window)]["message"] == "command ran past its time limit of 0.5 s"
        # The trace records no waits: the recorded schedule leaves every job out.
        assert rows[("small", "recorded", window)]["verdict"] == "incomplete"
    assert rows[("small", "mine", first)]["verdict"] == "passed"
    assert rows[("small", "mine", second)]["verdict"] == "violation"
    assert rows[("small", "mine", second)]["violations"] == "1"
    missing = [w for w in windows if w not in (first, second)][0]
    assert rows[("small", "mine", missing)]["verdict"] == "error"
    assert "does not exist" in rows[("small", "mine", missing)]["message"]

    # A row holds the check's metrics at full precision, as the window's
    # own check gives them, and the hashes of its inputs.
    window = trace.window(int(first), 10)
    metrics = window.check(window.schedule("easy", "sjf"), tau=10).metrics
    row = rows[("small", "easy-sjf", first)]
    assert row["jobs"] == "10"
    assert float(row["utilization"]) == metrics["utilization"]
    assert row["wait_mean"] == repr(metrics["wait"]["mean"]) or row["wait_mean"] == str(metrics["wait"]["mean"])
    assert float(row["bounded_slowdown_p90"]) == metrics["bounded_slowdown"]["p90"]
    assert row["users_count"] == str(metrics["users"]["count"])
    assert row["trace_sha256"] == hashlib.sha256((study / "traces" / "small.swf").read_bytes()).hexdigest()
    schedule = study / "runs" / "small" / f"{first}.schedule"
    assert rows[("small", "mine", first)]["schedule_sha256"] == hashlib.sha256(schedule.read_bytes()).hexdigest()
    script = rows[("small", "script", first)]
    assert script["schedule_sha256"] == hashlib.sha256(window.schedule("fcfs").to_text().encode()).hexdigest()
    assert script["command_sha256"] and not rows[("small", "fcfs", first)]["command_sha256"]
    # The failing check kept its page; the summaries, the page and the
    # manifest were written.
    assert (study / "out" / "pages" / "small" / second / "mine.html").exists()
    for name in ("summary.csv", "summary.md", "summary.tex", "index.html", "manifest.json"):
        assert (study / "out" / name).stat().st_size > 0
    import json
    manifest = json.loads((study / "out" / "manifest.json").read_text())
    assert manifest["windows"]["small"] == windows and manifest["complete"]
    assert manifest["metrics"]["utilization"] == "area / (m * makespan)"


def test_a_rerun_runs_only_the_cells_whose_inputs_changed(study):
    plan, trace, first, second = every_kind_plan(study)
    tessivo.sweep(plan, study / "out", processes=2, progress=False)
    before = (study / "out" / "cells.csv").read_text()
    again = tessivo.sweep(plan, study / "out", processes=2, progress=False)
    assert (again.cells_run, again.cells_kept) == (0, 28)
    assert (study / "out" / "cells.csv").read_text() == before

    # The violating schedule mended: that cell alone runs again.
    trace.window(int(second), 10).schedule("easy").write(study / "runs" / "small" / f"{second}.schedule")
    third = tessivo.sweep(plan, study / "out", processes=2, progress=False)
    assert third.cells_run == 1
    after = (study / "out" / "cells.csv").read_text().splitlines()
    changed = [line for line in after if line not in before.splitlines()]
    assert len(changed) == 1 and changed[0].startswith(f"small,mine,{second},10,passed,")
    assert len(after) == len(before.splitlines())
    # The mended cell's old page is gone; asking for pages runs the cells
    # that have none, and no other.
    assert not (study / "out" / "pages" / "small" / second / "mine.html").exists()
    tessivo.sweep(plan, study / "out", processes=2, pages=True, progress=False)
    checked = {(t, w, s) for (t, s, w), r in keyed(rows_of(study / "out")).items() if r["violations"]}
    pages = {(p.parent.parent.name, p.parent.name, p.stem) for p in (study / "out" / "pages").rglob("*.html")}
    assert pages == checked and len(pages) == 4 * 5
    assert tessivo.sweep(plan, study / "out", processes=2, pages=True, progress=False).cells_run == 0


def commands_running(name):
    """The processes whose command line names `name`."""
    found = []
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as file:
                if name.encode() in file.read():
                    found.append(int(pid))
        except (OSError, ValueError):
            continue
    return found


@pytest.mark.parametrize("stop", [signal.SIGINT, signal.SIGTERM, signal.SIGKILL])
def test_a_stopped_sweep_keeps_every_finished_cell(study, stop):
    # One cell naps for 20 s: a sweep stopped by Ctrl-C or SIGTERM ends at
    # once, with no command nor worker left behind.
    write(study / "nap.py", "import os, time\n"
                            "try:\n    os.close(os.open('slow.flag', os.O_CREAT | os.O_EXCL)); time.sleep(20)\n"
                            "except FileExistsError:\n    time.sleep(0.15)\n")
    plan = policy_plan(study, windows="[windows]\njobs = 5\ncount = 12\n", extra=textwrap.dedent("""\
        nap = { command = ["%s", "nap.py"] }
        """ % sys.executable))
    out = study / "out"
    process = subprocess.Popen([sys.executable, "-m", "tessivo._sweep", str(plan), "-o", str(out),
                                "--processes", "2", "--no-progress"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if (out / "cells.csv").exists() and len((out / "cells.csv").read_text().splitlines()) > 8:
            break
        time.sleep(0.02)
    stopped = time.monotonic()
    if stop == signal.SIGTERM:
        os.kill(process.pid, stop)  # the client alone, as a batch system stops a job
    else:
        os.killpg(process.pid, stop)
    _, errors = process.communicate(timeout=60)
    if stop != signal.SIGKILL:
        assert process.returncode == {signal.SIGINT: 130, signal.SIGTERM: 143}[stop]
        assert "stopped; every cell that finished has its row" in errors
        assert time.monotonic() - stopped < 10
        deadline = time.monotonic() + 5
        while commands_running(str(study)) and time.monotonic() < deadline:
            time.sleep(0.05)
        assert not commands_running(str(study)), "a command or a worker outlived the sweep"
    text = (out / "cells.csv").read_text()
    assert text.endswith("\n")
    finished = rows_of(out)
    assert 8 <= len(finished) < 36
    assert all(r["cell_sha256"] and r["verdict"] for r in finished)

    # A crash's cut line is not a row; the rerun runs what is left, once.
    with open(out / "cells.csv", "ab") as file:
        file.write("small,nap,3,5,pass,é".encode()[:-1])  # cut inside a character
    result = tessivo.sweep(plan, out, processes=2, progress=False)
    assert result.cells_kept == len(finished) and result.cells_run == 36 - len(finished)
    rows = rows_of(out)
    assert len(keyed(rows)) == len(rows) == 36
    kept = {line for line in text.splitlines()[1:]}
    assert kept <= set((out / "cells.csv").read_text().splitlines())


def test_a_cell_whose_process_dies_costs_only_itself(study, monkeypatch):
    from tessivo._sweep import cells
    plan = policy_plan(study, windows="[windows]\njobs = 5\ncount = 6\n")
    from tessivo._sweep.run import draw_windows
    loaded = load_plan(plan)
    first = draw_windows(loaded, loaded.traces[0], tessivo.Trace(study / "traces" / "small.swf").task_ids)[0]
    victim = ("small", "easy-sjf", first)
    original = cells._check

    def dies(spec):
        # The workers are forked from here: one cell kills its process.
        if tuple(spec["key"]) == victim:
            os._exit(9)
        return original(spec)

    monkeypatch.setattr(cells, "_check", dies)
    result = tessivo.sweep(plan, study / "out", processes=2, progress=False)
    rows = keyed(rows_of(study / "out"))
    lost = rows[victim]
    assert (lost["verdict"], lost["cell_sha256"]) == ("error", "")
    assert "died" in lost["message"]
    assert result.failed == 1 and all(r["verdict"] == "passed" for k, r in rows.items() if k != victim)
    monkeypatch.setattr(cells, "_check", original)
    again = tessivo.sweep(plan, study / "out", processes=2, progress=False)
    assert (again.cells_run, again.failed) == (1, 0)


def test_a_changed_trace_is_read_again_by_a_worker_that_holds_it(study):
    # A Dask worker lives across sweeps: its windows follow the file.
    from tessivo._sweep.cells import run_cell
    path = study / "traces" / "small.swf"
    spec = {"key": ("small", "fcfs", "1"), "trace": "small", "path": str(path), "task_count": "header",
            "workload": None, "window": "1", "first_id": 1, "jobs": 10, "scheduler": "fcfs", "kind": "policy",
            "policy": "fcfs", "order": None, "schedule_path": None, "command": None, "timeout": 1, "cwd": str(study),
            "tau": 10.0, "page": False}
    before = tessivo.Result.from_bytes(run_cell(spec)["result"]).metrics["makespan"]
    write(path, trace_text(seed=8))
    os.utime(path, ns=(time.time_ns() + 10**9, time.time_ns() + 10**9))
    after = tessivo.Result.from_bytes(run_cell(spec)["result"]).metrics["makespan"]
    window = tessivo.Trace(path).window(1, 10)
    assert after == window.check(window.schedule("fcfs")).metrics["makespan"] != before


def test_what_a_command_and_a_pattern_are_given(tmp_path):
    # A plan's folder whose name has braces; a command given a whole
    # trace's task count; an unreadable trace's cells, under windows.
    study = tmp_path / "study {x}"
    write(study / "traces" / "small.swf", trace_text())
    write(study / "args.py", "import sys\nopen(sys.argv[1] + '.args', 'w').write(' '.join(sys.argv[2:]))\n")
    (study / "runs").mkdir()
    shutil.copyfile(study / "traces" / "small.swf", study / "runs" / "small.swf")
    plan = write(study / "plan.toml", textwrap.dedent("""\
        [traces]
        small = "traces/small.swf"
        [schedulers]
        args = { command = ["%s", "args.py", "runs/{trace}", "{jobs}", "{window}"] }
        mine = { files = "runs/{trace}.{window}.schedule" }
        """ % sys.executable))
    tessivo.sweep(plan, study / "out", processes=1, progress=False)
    assert (study / "runs" / "small.args").read_text() == "40 whole"
    assert "small.whole.schedule does not exist" in keyed(rows_of(study / "out"))[("small", "mine", "whole")]["message"]

    windowed = write(study / "windowed.toml", plan.read_text().replace("traces/small.swf", "traces/none.swf")
                     + "[windows]\njobs = 5\ncount = 2\n")
    tessivo.sweep(windowed, study / "windowed", processes=1, progress=False)
    rows = rows_of(study / "windowed")
    assert [(r["window"], r["verdict"]) for r in rows] == [("", "error"), ("", "error")]
    assert "small: no window (the trace cannot be read)" in (study / "windowed" / "summary.md").read_text()
    run = sweep_command(str(windowed), "-o", str(study / "w"), "--windows-only")
    assert run.returncode == 1 and "tessivo-sweep: small: file " in run.stderr
    run = sweep_command(str(plan), "-o", str(study / "w"), "--windows-only")
    assert run.returncode == 2 and "--windows-only writes the windows of a plan's [windows]" in run.stderr


def test_statistics_follow_their_definitions(study):
    plan = policy_plan(study, windows="[windows]\njobs = 8\ncount = 12\nseed = 2\n",
                       extra='[report]\nseed = 4\n')
    tessivo.sweep(plan, study / "out", processes=2, progress=False)
    rows = keyed(rows_of(study / "out"))
    windows = sorted({w for (_, _, w) in rows}, key=int)
    with open(study / "out" / "summary.csv", newline="") as file:
        summary = {(r["scheduler"], r["metric"]): r for r in csv.DictReader(file)}
    from scipy import stats
    for metric in ("wait_mean", "utilization"):
        fcfs = np.array([float(rows[("small", "fcfs", w)][metric]) for w in windows])
        easy = np.array([float(rows[("small", "easy-sjf", w)][metric]) for w in windows])
        s = summary[("easy-sjf", metric)]
        assert float(s["mean"]) == np.mean(easy) and float(s["median"]) == np.median(easy)
        rng = np.random.default_rng([4, zlib.crc32(f"small/easy-sjf/{metric}".encode())])
        interval = stats.bootstrap((easy,), np.mean, confidence_level=0.95, n_resamples=9999,
                                   method="percentile", random_state=rng).confidence_interval
        assert (float(s["ci_low"]), float(s["ci_high"])) == (interval.low, interval.high)
        better = easy > fcfs if metric == "utilization" else easy < fcfs
        worse = easy < fcfs if metric == "utilization" else easy > fcfs
        assert (int(s["wins"]), int(s["losses"])) == (better.sum(), worse.sum())
        assert int(s["ties"]) == len(windows) - better.sum() - worse.sum()
        if np.any(easy != fcfs):
            assert float(s["p_value"]) == stats.wilcoxon(easy, fcfs).pvalue
        assert summary[("fcfs", metric)]["wins"] == ""  # the reference

    # One sample a scheduler: a mean, and no interval.
    whole = policy_plan(study, windows="")
    tessivo.sweep(whole, study / "whole", processes=1, progress=False)
    with open(study / "whole" / "summary.csv", newline="") as file:
        for r in csv.DictReader(file):
            assert r["mean"] != "" and r["ci_low"] == r["ci_high"] == ""


def test_the_latex_summary_fits_an_article(tmp_path):
    if shutil.which("pdflatex") is None:
        pytest.fail("pdflatex is not installed: install texlive-latex-base")
    from tessivo._sweep.statistics import Summary, main_metrics
    from tessivo._sweep.summaries import summary_latex
    names = ["fcfs", "easy-backfilling-sjf", "conservative-wfp3", "my-rl-scheduler-v2", "recorded"]
    plan = load_plan({"traces": {"CEA-Curie_2011": "t.swf"}, "schedulers": {n: {"policy": "fcfs"} for n in names},
                      "windows": {"jobs": 2048, "count": 1000}}, base=tmp_path)
    summaries = [Summary("CEA-Curie_2011", n, m.column, 1000, 998, 12345678.9, 12300000.5, 12000001.25,
                         12999999.75, None if n == "fcfs" else 998, None if n == "fcfs" else 612,
                         None if n == "fcfs" else 18, None if n == "fcfs" else 368,
                         None if n == "fcfs" else 3.25e-09)
                 for m in main_metrics() for n in names]
    windows = {"CEA-Curie_2011": [str(k) for k in range(1000)]}
    (tmp_path / "summary.tex").write_text(summary_latex(plan, windows, summaries))
    (tmp_path / "paper.tex").write_text("\\documentclass{article}\n\\usepackage{booktabs}\n\\begin{document}\n"
                                        "\\begin{table}\\centering\\input{summary.tex}\\caption{A sweep.}"
                                        "\\end{table}\n\\end{document}\n")
    run = subprocess.run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error", "paper.tex"], cwd=tmp_path,
                         capture_output=True, text=True)
    if "booktabs.sty' not found" in run.stdout:
        pytest.fail("booktabs.sty is not installed: install texlive-latex-recommended")
    assert run.returncode == 0, run.stdout[-2000:]
    log = (tmp_path / "paper.log").read_text(errors="replace")
    assert "Overfull" not in log, log[log.find("Overfull") - 200:][:1500]


def chromium():
    for path in (os.environ.get("TESSIVO_CHROMIUM"), "/usr/bin/chromium", "/usr/bin/chromium-browser"):
        if path and os.access(path, os.X_OK):
            return path
    pytest.fail("Chromium is not installed: install chromium")


def chromium_arguments(profile):
    arguments = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}", "--virtual-time-budget=10000"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        arguments.append("--no-sandbox")
    return arguments


def png_pixels(data):
    """The inflated pixel bytes of a PNG image."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, compressed = 8, b""
    while at + 12 <= len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 8] == b"IDAT":
            compressed += data[at + 8:at + 8 + length]
        at += 12 + length
    return zlib.decompress(compressed)


def test_the_page_in_chromium(study):
    plan, trace, first, second = every_kind_plan(study)
    tessivo.sweep(plan, study / "out", processes=2, pages=True, progress=False)
    page = study / "out" / "index.html"
    dom = subprocess.run(chromium_arguments(study / "profile") + ["--dump-dom", page.as_uri()],
                         capture_output=True, text=True, timeout=120).stdout
    assert 'data-shown="makespan"' in dom
    # The script shows the chosen metric's charts alone.
    assert dom.count('<figure data-metric="makespan">') == 1
    assert dom.count('<figure data-metric="wait_mean" hidden="">') == 1
    assert f'href="pages/small/{second}/mine.html"' in dom
    assert (study / "out" / "pages" / "small" / first / "fcfs.html").exists()
    assert "http:" not in page.read_text() and "https:" not in page.read_text()
    shot = study / "page.png"
    subprocess.run(chromium_arguments(study / "profile") + [f"--screenshot={shot}", "--window-size=1100,900",
                                                             page.as_uri()], capture_output=True, timeout=120)
    assert len(set(png_pixels(shot.read_bytes()))) > 16


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class DaskCluster:
    """A dask-scheduler and workers started by hand, as on a cluster."""

    def __init__(self, folder, workers):
        for program in ("dask-scheduler", "dask-worker"):
            if shutil.which(program) is None:
                pytest.fail(f"{program} is not installed: install python3-distributed")
        self.address = f"tcp://127.0.0.1:{free_port()}"
        environment = {**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}
        self.processes = [subprocess.Popen(["dask-scheduler", "--host", "127.0.0.1", "--port",
                                            self.address.rsplit(":", 1)[1], "--no-dashboard"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)]
        self.workers = [subprocess.Popen(["dask-worker", self.address, "--nthreads", "1", "--no-nanny",
                                          "--no-dashboard", "--local-directory", str(folder)],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment,
                                         cwd=folder) for _ in range(workers)]
        import distributed
        self.client = distributed.Client(self.address, timeout=60)
        self.client.wait_for_workers(workers, timeout=60)

    def close(self):
        self.client.close()
        for process in self.workers + self.processes:
            if process.poll() is None:
                process.kill()
            process.wait()


def test_a_dask_cluster_runs_the_same_cells_and_survives_a_killed_worker(study):
    plan = policy_plan(study, windows="[windows]\njobs = 6\ncount = 10\n")
    write(study / "nap.py", f"import sys, time\nsys.path.insert(0, {MODULE_PATH!r})\nimport tessivo\n"
                            "time.sleep(0.3)\n"
                            "sys.stdout.write(tessivo.Trace(sys.argv[1]).schedule('fcfs').to_text())\n")
    tessivo.sweep(plan, study / "local", processes=2, progress=False)
    cluster = DaskCluster(study, 2)
    try:
        tessivo.sweep(plan, study / "dask", client=cluster.address, progress=False)
        local, dask = keyed(rows_of(study / "local")), keyed(rows_of(study / "dask"))
        assert local.keys() == dask.keys()
        for key, row in local.items():
            assert {k: v for k, v in row.items() if k != "seconds"} == \
                   {k: v for k, v in dask[key].items() if k != "seconds"}

        # A worker killed in the middle: its cells run again elsewhere, and
        # every cell has one row.
        slow = policy_plan(study, windows="[windows]\njobs = 6\ncount = 10\n", extra=textwrap.dedent("""\
            nap = { command = ["%s", "nap.py", "{trace_file}"] }
            """ % sys.executable))
        out = study / "killed"
        import threading

        def kill_one():
            while not (out / "cells.csv").exists() or len((out / "cells.csv").read_text().splitlines()) < 4:
                time.sleep(0.02)
            cluster.workers[0].kill()

        killer = threading.Thread(target=kill_one)
        killer.start()
        result = tessivo.sweep(slow, out, client=cluster.client, progress=False)
        killer.join()
        rows = rows_of(out)
        assert cluster.workers[0].poll() is not None
        assert len(rows) == len(keyed(rows)) == 30 and result.failed == 0
    finally:
        cluster.close()
