"""A sweep from its plan to DIR: the traces read and their windows drawn,
the cells whose rows are missing or whose inputs changed run by an engine,
each row added to cells.csv as its cell finishes, then the summaries, the
page and the manifest. The client (this process) alone writes DIR."""

import hashlib
import json
import os
import platform
import sys
import time
from dataclasses import dataclass

import numpy as np

from .. import METRICS, Result, Trace, TraceError, _tessivo
from .engines import DaskEngine, LocalEngine
from .files import FolderLock, inside, replace_file, same_file, sha256_of_file
from .page import page_path, sweep_page
from .plan import PlanError, load_plan
from .statistics import CONFIDENCE, RESAMPLES, main_metrics, summarize
from .summaries import summary_csv, summary_latex, summary_markdown
from .table import CellTable, metric_values

# What the summaries and the page are called in DIR.
OUTPUTS = ("cells.csv", "manifest.json", "summary.csv", "summary.md", "summary.tex", "index.html")

# A cell's estimated cost per job, by what makes its schedule (and twice
# that for a queue sorted anew at every pass): what orders the cells, the
# dearest first, and packs them into batches.
_COST = {"fcfs": 1.0, "easy": 1.2, "conservative": 3.0, "recorded": 0.8, "command": 4.0}
_BATCH_CELLS = 64
# Batches are cut for at least this many workers: a cluster's may connect
# after the sweep began.
_LEAST_WORKERS = 8


@dataclass
class _Cell:
    trace: object       # TraceEntry
    window: str         # the first task's id, or "whole"; "" for a trace that cannot be read
    scheduler: object   # SchedulerEntry
    jobs: object        # the window's size; None for a whole trace (its worker counts them)
    first_id: object = None
    schedule_path: str = None
    schedule_sha256: str = ""
    command_sha256: str = ""
    fingerprint: str = ""

    @property
    def key(self):
        return (self.trace.name, self.scheduler.name, self.window)

    @property
    def page(self):
        """Its page, relative to DIR."""
        return page_path(self.trace.name, self.window, self.scheduler.name)

    def cost(self, sizes):
        s = self.scheduler
        cost = _COST.get(s.policy if s.kind == "policy" else s.kind, 1.0)
        if s.order in _tessivo.ORDERS_SORTED_EACH_PASS:
            cost *= 2
        jobs = self.jobs if self.jobs is not None else sizes.get(self.trace.name, 1)
        return max(1, jobs) * cost


class SweepResult:
    """What a sweep wrote into `directory`: `cells`, the rows of its cells
    (a pandas DataFrame, as cells.csv holds them), `summary`, its statistics
    (as summary.csv holds them), `failed`, how many cells did not pass, and
    `problems`, what --windows-only could not write."""

    def __init__(self, directory, failed, cells_run, cells_kept, problems=()):
        self.directory = directory
        self.failed = failed
        self.cells_run = cells_run
        self.cells_kept = cells_kept
        self.problems = list(problems)

    @property
    def cells(self):
        import pandas
        return pandas.read_csv(os.path.join(self.directory, "cells.csv"), keep_default_na=False,
                               na_values=[""], dtype={"window": str})

    @property
    def summary(self):
        import pandas
        return pandas.read_csv(os.path.join(self.directory, "summary.csv"))

    def __repr__(self):
        return (f"<tessivo.SweepResult {self.directory}: {self.cells_run} cells run, {self.cells_kept} kept, "
                f"{self.failed} did not pass>")


def _fingerprint(cell, trace_sha256, tau):
    """What a cell's row depends on: its definition and its inputs' hashes."""
    content = {"trace": trace_sha256, "task_count": cell.trace.task_count, "workload": cell.trace.workload,
               "window": cell.window, "jobs": cell.jobs, "scheduler": cell.scheduler.definition(),
               "schedule": cell.schedule_sha256, "command": cell.command_sha256, "tau": tau}
    return hashlib.sha256(json.dumps(content, sort_keys=True).encode()).hexdigest()


def _command_sha256(scheduler, folder):
    """The hash of a command: its arguments, and each file of the plan's
    folder that an argument names (a script, its model)."""
    digest = hashlib.sha256(json.dumps(scheduler.command).encode())
    for argument in scheduler.command:
        if "{" not in argument and os.path.isfile(os.path.join(folder, argument)):
            digest.update(sha256_of_file(os.path.join(folder, argument)).encode())
    return digest.hexdigest()


def draw_windows(plan, trace_entry, task_ids):
    """The first ids of the trace's windows, in id order: `count` distinct
    starts, drawn without replacement by numpy's default_rng(seed) among
    the len(task_ids) - jobs + 1 starts there are."""
    windows = plan.windows
    starts = len(task_ids) - windows.jobs + 1
    if windows.count > max(0, starts):
        raise plan.error(f"the trace '{trace_entry.name}' has {len(task_ids)} tasks, so "
                         f"{max(0, starts)} starts for windows of {windows.jobs} jobs, "
                         f"fewer than the {windows.count} windows asked for", "windows", "count")
    positions = np.sort(np.random.default_rng(windows.seed).choice(starts, size=windows.count, replace=False))
    return [str(int(task_ids[p])) for p in positions]


def _versions():
    versions = {"tessivo": _tessivo.VERSION, "python": platform.python_version(), "numpy": np.__version__}
    for name in ("pandas", "scipy", "tqdm", "dask", "distributed"):
        module = sys.modules.get(name)
        if module is None and name in ("pandas", "scipy", "tqdm"):
            try:
                module = __import__(name)
            except ImportError:
                module = None
        if module is not None:
            versions[name] = getattr(module, "__version__", "")
    return versions


def _manifest(plan, windows, engine, complete, counts=None):
    rules = {m["key"]: m["rule"] for m in METRICS}
    manifest = {
        "plan": plan.data,
        "plan_file": plan.source,
        "plan_sha256": plan.sha256,
        "versions": _versions(),
        "engine": engine.describe() if engine is not None else None,
        "windows": {name: ids for name, ids in windows.items()},
        "window_jobs": plan.windows.jobs if plan.windows else None,
        "window_seed": plan.windows.seed if plan.windows else None,
        "metrics": {"tau": plan.tau, "utilization": rules["utilization"], "makespan": rules["makespan"],
                    "definitions": list(METRICS)},
        "statistics": {"reference": plan.reference, "confidence": CONFIDENCE, "bootstrap": "percentile",
                       "resamples": RESAMPLES, "seed": plan.seed, "test": "Wilcoxon signed-rank, two-sided",
                       "metrics": [m.column for m in main_metrics()]},
        "complete": complete,
    }
    if counts is not None:
        manifest["cells"] = counts
    return (json.dumps(manifest, indent=2, ensure_ascii=False) + "\n").encode("utf-8")


def _refuse_inputs_as_outputs(plan, directory, cells, windows_only, windows):
    """A DIR whose outputs would replace an input is refused."""
    inputs = [t.path for t in plan.traces] + [c.schedule_path for c in cells if c.schedule_path]
    if plan.source != "plan":
        inputs.append(plan.source)
    outputs = [os.path.join(directory, name) for name in OUTPUTS]
    if windows_only:
        outputs += [_window_path(directory, name, window) for name, names in windows.items() for window in names
                    if window not in ("whole", "")]
    for path in inputs:
        for output in outputs:
            if same_file(path, output):
                raise PlanError(f"{plan.source}: {output} is an input of the plan; give the results another "
                                "folder")
        if not windows_only and inside(path, os.path.join(directory, "pages")):
            raise PlanError(f"{plan.source}: the input {path} lies in {os.path.join(directory, 'pages')}, "
                            "which the sweep writes; give the results another folder")


def _read_traces(plan):
    """{name: Trace or the message of a trace that cannot be read}, for the
    windows to be drawn; none when the plan asks for no window (the workers
    read the traces, and the client need not wait for it)."""
    traces = {}
    if not plan.windows:
        return traces
    for entry in plan.traces:
        try:
            traces[entry.name] = Trace(entry.path, task_count=entry.task_count)
        except TraceError as failure:
            traces[entry.name] = str(failure)
    return traces


def _windows_of(plan, traces):
    """{trace name: [window names]}: drawn windows of the SWF traces when
    the plan asks for windows, else "whole"; [""] for a trace that cannot
    be read under a plan with windows (its cells have no window)."""
    windows = {}
    for entry in plan.traces:
        trace = traces.get(entry.name)
        if trace is None:
            windows[entry.name] = ["whole"]
        elif isinstance(trace, str):
            windows[entry.name] = [""]
        elif trace._trace.is_workload:
            windows[entry.name] = ["whole"]
        else:
            windows[entry.name] = draw_windows(plan, entry, trace.task_ids)
    return windows


def _cells(plan, windows):
    """Every cell of the plan, in its order: by trace, window, scheduler."""
    cells = []
    for entry in plan.traces:
        for window in windows[entry.name]:
            for scheduler in plan.schedulers:
                cell = _Cell(entry, window, scheduler, None)
                if window not in ("whole", ""):
                    cell.first_id = int(window)
                    cell.jobs = plan.windows.jobs
                if scheduler.kind == "files":
                    cell.schedule_path = scheduler.schedule_path(plan.folder, entry.name, window)
                cells.append(cell)
    return cells


def _spec(cell, plan, pages):
    """What a worker needs of a cell: plain values, absolute paths."""
    s = cell.scheduler
    return {"key": cell.key, "trace": cell.trace.name, "path": cell.trace.path, "task_count": cell.trace.task_count,
            "workload": cell.trace.workload, "window": cell.window, "first_id": cell.first_id, "jobs": cell.jobs,
            "scheduler": s.name, "kind": s.kind, "policy": s.policy, "order": s.order,
            "schedule_path": cell.schedule_path, "command": s.command, "timeout": s.timeout, "cwd": plan.folder,
            "tau": plan.tau, "page": pages}


def _sizes(plan):
    """About how many tasks each trace holds, from its file's size: what a
    whole trace's cell costs before it is read."""
    sizes = {}
    for entry in plan.traces:
        try:
            sizes[entry.name] = os.path.getsize(entry.path) / 25
        except OSError:
            sizes[entry.name] = 1
    return sizes


def _batches(cells, plan, pages, workers):
    """The cells to run in batches, the dearest first: a window's cells stay
    together (its trace is cut once), and a batch holds about a sixth of
    what a worker has to do, so that the workers end together."""
    units = {}
    for cell in cells:
        unit = (cell.trace.name, cell.window) if cell.first_id is not None else cell.key
        units.setdefault(unit, []).append(cell)
    sizes = _sizes(plan)
    ordered = sorted(units.values(), key=lambda unit: -sum(c.cost(sizes) for c in unit))
    budget = sum(c.cost(sizes) for c in cells) / (max(workers, _LEAST_WORKERS) * 6)
    batches, batch, spent = [], [], 0.0
    for unit in ordered:
        cost = sum(c.cost(sizes) for c in unit)
        if batch and (spent + cost > budget or len(batch) + len(unit) > _BATCH_CELLS):
            batches.append(batch)
            batch, spent = [], 0.0
        batch += [_spec(c, plan, pages) for c in unit]
        spent += cost
    if batch:
        batches.append(batch)
    return batches


def _row(cell, outcome, trace_sha256):
    """The cells.csv row of a cell's outcome. A cell that no process could
    finish has no fingerprint, so that a rerun tries it again."""
    values = {"trace": cell.trace.name, "scheduler": cell.scheduler.name, "window": cell.window,
              "jobs": outcome.get("jobs", cell.jobs), "verdict": outcome["verdict"],
              "message": outcome.get("message"), "seconds": round(outcome.get("seconds", 0.0), 6),
              "trace_sha256": trace_sha256, "schedule_sha256": outcome.get("schedule_sha256") or cell.schedule_sha256,
              "command_sha256": cell.command_sha256, "cell_sha256": "" if outcome.get("lost") else cell.fingerprint}
    if outcome.get("result") is not None:
        result = Result.from_bytes(outcome["result"])
        values["violations"] = len(result.violations)
        if result.verdict != "error":
            values.update(metric_values(result.metrics))
    return values


def _progress(total, show):
    if show is False:
        return None
    try:
        from tqdm import tqdm
    except ImportError:
        return None
    return tqdm(total=total, unit="cell", dynamic_ncols=True, disable=None if show is None else not show,
                file=sys.stderr)


def _window_path(directory, trace, window):
    return os.path.join(directory, "windows", trace, window + ".swf")


def write_windows(plan, traces, windows, directory):
    """DIR/windows/TRACE/WINDOW.swf for every window drawn. What could not
    be written: (trace, why) for each trace that cannot be read."""
    problems = []
    for entry in plan.traces:
        trace = traces[entry.name]
        if isinstance(trace, str):
            problems.append((entry.name, trace))
            continue
        for window in windows[entry.name]:
            if window != "whole":
                text = trace.window(int(window), plan.windows.jobs).text
                replace_file(_window_path(directory, entry.name, window), text.encode("utf-8"))
    return problems


def _needed_packages(client):
    """What the sweep needs beyond the module, refused before any cell runs
    when it is missing."""
    try:
        import scipy.stats  # noqa: F401  (the statistics)
    except ImportError:
        raise PlanError("the sweep's statistics need scipy (Debian: python3-scipy)")
    if client is not None:
        try:
            import distributed  # noqa: F401
        except ImportError:
            raise PlanError("--dask needs Dask's distributed (Debian: python3-distributed)")


def _folder_error(directory, what, failure):
    """A PlanError for a folder that cannot be made ready: nothing ran."""
    return PlanError(f"{directory}: {what}: {failure.strerror or failure}")


def sweep(plan, out, windows_only=False, pages=False, client=None, processes=None, progress=None, base=None):
    """The sweep of `plan` into `out`: see tessivo.sweep, which calls it."""
    plan = load_plan(plan, base)
    if windows_only and not plan.windows:
        raise plan.error("--windows-only writes the windows of a plan's [windows]; this plan has none")
    _needed_packages(client)
    directory = os.path.abspath(os.fspath(out))
    traces = _read_traces(plan)
    windows = _windows_of(plan, traces)
    cells = _cells(plan, windows)
    _refuse_inputs_as_outputs(plan, directory, cells, windows_only, windows)
    try:
        os.makedirs(directory, exist_ok=True)
        lock = FolderLock(directory)
    except BlockingIOError:
        raise PlanError(f"{directory}: another tessivo-sweep is writing this folder")
    except OSError as failure:
        raise _folder_error(directory, "cannot make the folder of the results", failure)
    try:
        if windows_only:
            problems = write_windows(plan, traces, windows, directory)
            replace_file(os.path.join(directory, "manifest.json"), _manifest(plan, windows, None, not problems))
            return SweepResult(directory, 0, 0, 0, problems)
        return _run_sweep(plan, directory, traces, windows, cells, pages, client, processes, progress)
    finally:
        lock.release()


def _run_sweep(plan, directory, traces, windows, cells, pages, client, processes, progress):
    trace_sha256 = {entry.name: sha256_of_file(entry.path) for entry in plan.traces}
    commands = {s.name: _command_sha256(s, plan.folder) for s in plan.schedulers if s.kind == "command"}
    for cell in cells:
        if cell.schedule_path:
            cell.schedule_sha256 = sha256_of_file(cell.schedule_path)
        cell.command_sha256 = commands.get(cell.scheduler.name, "")
        cell.fingerprint = _fingerprint(cell, trace_sha256[cell.trace.name], plan.tau)
    try:
        table = CellTable(os.path.join(directory, "cells.csv"))
    except ValueError as failure:
        raise PlanError(str(failure))
    try:
        engine = DaskEngine(client) if client is not None else LocalEngine(processes)
    except (OSError, TimeoutError) as failure:
        raise PlanError(f"--dask {client}: {failure}")
    try:
        try:
            replace_file(os.path.join(directory, "manifest.json"), _manifest(plan, windows, engine, False))
            table.open()
        except OSError as failure:
            raise _folder_error(directory, "cannot write the results", failure)
        by_key = {cell.key: cell for cell in cells}
        todo, unreadable = [], 0
        for cell in cells:
            row = table.row(cell.key)
            # With pages asked for, a cell whose schedule was checked (its
            # row counts violations) runs again when its page is missing.
            page_kept = not pages or not row or not row.get("violations") or \
                os.path.exists(os.path.join(directory, cell.page))
            if row is not None and row.get("cell_sha256") == cell.fingerprint and page_kept:
                continue
            if isinstance(traces.get(cell.trace.name), str):
                # No worker can read it either: its row says why.
                outcome = {"verdict": "error", "message": traces[cell.trace.name], "result": None}
                table.append(_row(cell, outcome, trace_sha256[cell.trace.name]))
                unreadable += 1
                continue
            todo.append(cell)
        kept = len(cells) - len(todo) - unreadable
        bar = _progress(len(todo), progress)
        failed_now = 0
        synced = time.monotonic()
        try:
            for outcomes in engine.run(_batches(todo, plan, pages, engine.workers())):
                for outcome in outcomes:
                    cell = by_key[tuple(outcome["key"])]
                    # The page first: a row is never left without the page it links.
                    page = os.path.join(directory, cell.page)
                    if outcome.get("page") is not None:
                        replace_file(page, outcome["page"].encode("utf-8"))
                    elif os.path.exists(page):
                        os.unlink(page)  # the page of an earlier run of the cell
                    table.append(_row(cell, outcome, trace_sha256[cell.trace.name]))
                    if outcome["verdict"] != "passed":
                        failed_now += 1
                    if bar is not None:
                        bar.update(1)
                        bar.set_postfix(failed=failed_now, refresh=False)
                if time.monotonic() - synced > 2:
                    table.sync()
                    synced = time.monotonic()
        finally:
            if bar is not None:
                bar.close()
            table.close()
        table.rewrite([cell.key for cell in cells])
        rows = {cell.key: table.row(cell.key) for cell in cells}
        failed = sum(1 for r in rows.values() if r is None or r.get("verdict") != "passed")
        summaries = summarize(plan, windows, rows)
        replace_file(os.path.join(directory, "summary.csv"), summary_csv(summaries).encode("utf-8"))
        replace_file(os.path.join(directory, "summary.md"),
                     summary_markdown(plan, windows, summaries).encode("utf-8"))
        replace_file(os.path.join(directory, "summary.tex"),
                     summary_latex(plan, windows, summaries).encode("utf-8"))
        kept_pages = {cell.key for cell in cells if os.path.exists(os.path.join(directory, cell.page))}
        replace_file(os.path.join(directory, "index.html"),
                     sweep_page(plan, windows, rows, summaries, kept_pages).encode("utf-8"))
        counts = {"cells": len(cells), "run": len(todo) + unreadable, "kept": kept, "failed": failed}
        replace_file(os.path.join(directory, "manifest.json"), _manifest(plan, windows, engine, True, counts))
        return SweepResult(directory, failed, len(todo) + unreadable, kept)
    finally:
        engine.close()
