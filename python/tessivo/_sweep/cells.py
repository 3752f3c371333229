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
import tempfile
import time
from collections import OrderedDict

from .. import Result, Trace, TraceError

# The traces a process has read, by (path, task count), with the file's
# size and time of change when it was read; and the windows it cut last.
_traces = {}
_windows = OrderedDict()
_tasks = {}
_WINDOWS_KEPT = 16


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


def _jobs(trace, path, task_count):
    """How many tasks a whole trace has, counted once."""
    key = (path, task_count)
    if _tasks.get(key, (None,))[0] is not trace:
        _tasks[key] = (trace, len(trace.task_ids))
    return _tasks[key][1]


def _window(trace, path, first_id, jobs):
    key = (path, first_id, jobs)
    window = _windows.get(key)
    if window is None:
        window = trace.window(first_id, jobs)
        _windows[key] = window
        if len(_windows) > _WINDOWS_KEPT:
            _windows.popitem(last=False)
    else:
        _windows.move_to_end(key)
    return window


def _failed(message):
    return {"verdict": "error", "message": message, "result": None}


def _fill(template, values):
    return template.format(**values)


def _run_command(spec, trace, folder):
    """Runs the spec's command in `folder`; its standard output is the
    schedule's file. The outcome of a failure, or None."""
    trace_file = spec["path"]
    if spec["first_id"] is not None:
        trace_file = os.path.join(folder, "window.swf")
        with open(trace_file, "w") as file:
            file.write(trace.text)
    values = {"trace": spec["trace"], "trace_file": trace_file, "window": spec["window"],
              "jobs": str(spec["jobs"])}
    argv = [_fill(argument, values) for argument in spec["command"]]
    output = os.path.join(folder, "schedule")
    errors = os.path.join(folder, "errors")
    with open(output, "wb") as out, open(errors, "wb") as err:
        try:
            process = subprocess.Popen(argv, cwd=spec["cwd"], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                       start_new_session=True)
        except OSError as failure:
            return _failed(f"command {argv[0]} cannot start: {failure.strerror or failure}")
        try:
            status = process.wait(timeout=spec["timeout"])
        except subprocess.TimeoutExpired:
            _kill(process)
            return _failed(f"command ran past its time limit of {spec['timeout']:g} s")
        except BaseException:
            _kill(process)
            raise
    if status != 0:
        said = _last_line(errors)
        if status < 0:
            what = f"command was killed by signal {-status}"
        else:
            what = f"command exited with status {status}"
        return _failed(what + (f": {said}" if said else ""))
    return None


def _kill(process):
    """Ends the command and everything it started."""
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


def _sha256_of_file(path):
    import hashlib
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def _check(spec):
    """The outcome of a cell, without its time."""
    try:
        trace = _trace(spec["path"], spec["task_count"])
    except TraceError as failure:
        return _failed(str(failure))
    if spec["first_id"] is not None:
        trace = _window(trace, spec["path"], spec["first_id"], spec["jobs"])
        jobs = spec["jobs"]
    else:
        jobs = _jobs(trace, spec["path"], spec["task_count"])
    options = {"all": True, "tau": spec["tau"], "name": spec["scheduler"]}
    if spec["workload"] is not None:
        options["workload"] = spec["workload"]
    kind = spec["kind"]
    schedule_sha256 = ""
    if kind == "policy":
        try:
            schedule = trace.schedule(spec["policy"], spec["order"])
        except (ValueError, OverflowError) as failure:
            return _failed(str(failure))
        options.pop("workload", None)
        result = trace.check(schedule, **options)
    elif kind == "files":
        result = trace.check(spec["schedule_path"], **options)
    else:
        folder = tempfile.mkdtemp(prefix="tessivo-cell-")
        try:
            failure = _run_command(spec, trace, folder)
            if failure is not None:
                return failure
            output = os.path.join(folder, "schedule")
            schedule_sha256 = _sha256_of_file(output)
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
    as bytes (None when no schedule was checked), the page when kept, and
    the seconds it took."""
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
