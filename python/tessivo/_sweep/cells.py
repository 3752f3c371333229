"""A sweep's cells: (trace, window, scheduler), each run in the module, in
process, wherever the engine sends it (a local process, a Dask worker).

A cell's spec is a plain dict, so that it travels as it is; its outcome is
a dict holding the check's Result as bytes (Result.to_bytes). A cell never
raises: a file that cannot be read, a scheduler that fails and a schedule
that breaks a rule are all outcomes, with a verdict and a message."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from collections import OrderedDict

from .. import Trace, TraceError
from .files import sha256_of_file

# The traces a process has read, by (path, task count), with the file's
# size and time of change when it was read; the task count of each; and the
# windows it cut last, by the trace they were cut from.
_traces = {}
_tasks = {}
_windows = OrderedDict()
_WINDOWS_KEPT = 16

# The command a cell runs now, which a stopped worker ends first.
_command = None


def _trace(path, task_count):
    """The trace at `path`, read again when its file changed. Raises
    TraceError with tessivo's message."""
    try:
        status = os.stat(path)
    except OSError:
        return Trace(path, task_count=task_count)  # tessivo says why it cannot be read
    signature = (status.st_size, status.st_mtime_ns)
    key = (path, task_count)
    held = _traces.get(key)
    if held is None or held[0] != signature:
        held = (signature, Trace(path, task_count=task_count))
        _traces[key] = held
    return held[1]


def _jobs(trace):
    """How many tasks a whole trace has, counted once."""
    held = _tasks.get(id(trace))
    if held is None or held[0] is not trace:
        held = (trace, len(trace.task_ids))
        _tasks[id(trace)] = held
    return held[1]


def _window(trace, first_id, jobs):
    key = (id(trace), first_id, jobs)
    held = _windows.get(key)
    if held is None or held[0] is not trace:
        held = (trace, trace.window(first_id, jobs))
        _windows[key] = held
        if len(_windows) > _WINDOWS_KEPT:
            _windows.popitem(last=False)
    else:
        _windows.move_to_end(key)
    return held[1]


def _failed(message, jobs=None):
    return {"verdict": "error", "message": message, "result": None, "jobs": jobs}


try:
    import ctypes
    _prctl = ctypes.CDLL(None, use_errno=True).prctl if sys.platform == "linux" else None
except (ImportError, OSError, AttributeError):
    _prctl = None


def _command_started():
    """In the command's process, before it runs: it dies with the worker
    that started it, however the worker ends (PR_SET_PDEATHSIG)."""
    _prctl(1, signal.SIGKILL)


def _run_command(spec, trace, jobs, folder):
    """Runs the spec's command in the plan's folder; its standard output is
    the schedule's file. The outcome of a failure, or None."""
    global _command
    trace_file = spec["path"]
    if spec["first_id"] is not None:
        trace_file = os.path.join(folder, "window.swf")
        with open(trace_file, "w") as file:
            file.write(trace.text)
    values = {"trace": spec["trace"], "trace_file": trace_file, "window": spec["window"], "jobs": str(jobs)}
    argv = [argument.format(**values) for argument in spec["command"]]
    output = os.path.join(folder, "schedule")
    errors = os.path.join(folder, "errors")
    with open(output, "wb") as out, open(errors, "wb") as err:
        try:
            process = subprocess.Popen(argv, cwd=spec["cwd"], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                       start_new_session=True,
                                       preexec_fn=_command_started if _prctl is not None else None)
        except OSError as failure:
            return _failed(f"command {argv[0]} cannot start: {failure.strerror or failure}", jobs)
        _command = process
        try:
            status = process.wait(timeout=spec["timeout"])
        except subprocess.TimeoutExpired:
            end_command(process)
            return _failed(f"command ran past its time limit of {spec['timeout']:g} s", jobs)
        except BaseException:
            end_command(process)
            raise
        finally:
            _command = None
    if status != 0:
        said = _last_line(errors)
        if status < 0:
            what = f"command was killed by signal {-status}"
        else:
            what = f"command exited with status {status}"
        return _failed(what + (f": {said}" if said else ""), jobs)
    return None


def end_command(process=None):
    """Ends the command (the one running, by default) and everything it
    started."""
    process = process or _command
    if process is None:
        return
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except OSError:
        pass
    process.wait()


def _last_line(path):
    """The last line of text in the file at `path`, shortened; empty."""
    with open(path, "rb") as file:
        file.seek(0, os.SEEK_END)
        file.seek(max(0, file.tell() - 4096))
        tail = file.read().decode("utf-8", "replace")
    lines = [line.strip() for line in tail.splitlines() if line.strip()]
    return lines[-1][:300] if lines else ""


def _check(spec):
    """The outcome of a cell, without its time."""
    try:
        trace = _trace(spec["path"], spec["task_count"])
    except TraceError as failure:
        return _failed(str(failure))
    if spec["first_id"] is not None:
        trace = _window(trace, spec["first_id"], spec["jobs"])
        jobs = spec["jobs"]
    else:
        jobs = _jobs(trace)
    options = {"all": True, "tau": spec["tau"], "name": spec["scheduler"]}
    if spec["workload"] is not None:
        options["workload"] = spec["workload"]
    kind = spec["kind"]
    schedule_sha256 = ""
    if kind == "policy":
        try:
            schedule = trace.schedule(spec["policy"], spec["order"])
        except (ValueError, OverflowError) as failure:
            return _failed(str(failure), jobs)
        options.pop("workload", None)
        result = trace.check(schedule, **options)
    elif kind == "files":
        result = trace.check(spec["schedule_path"], **options)
    else:
        folder = tempfile.mkdtemp(prefix="tessivo-cell-")
        try:
            failure = _run_command(spec, trace, jobs, folder)
            if failure is not None:
                return failure
            output = os.path.join(folder, "schedule")
            schedule_sha256 = sha256_of_file(output)
            result = trace.check(output, **options)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    outcome = {"verdict": result.verdict, "message": result.message, "result": result.to_bytes(),
               "schedule_sha256": schedule_sha256, "jobs": jobs}
    if spec["page"] or result.verdict in ("violation", "incomplete"):
        outcome["page"] = result.to_html()
    return outcome


def run_cell(spec):
    """The outcome of the cell `spec`: its verdict and message, its Result
    as bytes (None when no schedule was checked), the task count, the page
    when kept, and the seconds it took."""
    started = time.perf_counter()
    try:
        outcome = _check(spec)
    except Exception as failure:  # a cell's fault is its row, never the sweep's
        outcome = _failed(f"{type(failure).__name__}: {failure}")
    outcome["key"] = spec["key"]
    outcome["seconds"] = time.perf_counter() - started
    return outcome


def run_cells(specs):
    """The outcomes of several cells, in order: what an engine runs."""
    return [run_cell(spec) for spec in specs]
