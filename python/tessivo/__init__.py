"""Check schedules of rigid parallel tasks against an SWF workload trace.

    import tessivo
    trace = tessivo.Trace("KTH-SP2-log.swf.gz")
    result = trace.check("fcfs.schedule")
    result.verdict, result.message, result.metrics

A Trace reads its task file once; each check runs tessivo's checks, in
tessivo's order, on one schedule: a file, rows, a pandas DataFrame or numpy
arrays (see Trace.check and Trace.check_arrays). The result holds what
`tessivo-report` reports for the same schedule file: its verdict,
violations, missing tasks and metrics, and the same JSON document, HTML
page, SVG chart and jobs table, byte for byte.

For a paper's analysis: Result.tasks() is the per-task table the metrics
are computed from (wait, turnaround, slowdowns per task), Result.violations
and Result.violations_frame() give each violation's kind and values, and
Trace.compare() checks several schedules at once and gives the comparison's
table, JSON and page.

Checks and comparisons release the GIL: several threads may check schedules
on one Trace at the same time.
"""

import html as _html
import os as _os

from . import _tessivo
from ._tessivo import METRICS, TraceError

__all__ = ["Trace", "Result", "Schedule", "Comparison", "TraceError", "METRICS", "VIOLATION_KINDS",
           "VIOLATION_COLUMNS", "sweep", "PlanError", "SweepResult"]

# METRICS: every metric of Result.metrics, in its order, each a dict with its
# key, its label for a person, its unit ("count", "seconds", "processor
# seconds", "ratio"), whether it is a distribution (mean, median, p90, p99,
# max) and its rule (r ready time, p processing time, w width, s start, f
# finish, m processors); tessivo-report(1) defines each.

TraceError.__doc__ = (
    "A trace that cannot be read, or whose header is refused; the message is tessivo's.")


# The per-task table's columns, in order, as Result.tasks() documents them.
_TASK_COLUMNS = ("id", "user", "submit", "start", "finish", "run", "width", "requested",
                 "estimate", "wait", "turnaround", "slowdown", "bounded_slowdown")


# The kinds of violation, in the order tessivo checks a line.
VIOLATION_KINDS = (
    "field",                 # a field is missing, not a number, or out of range
    "id_above_task_count",   # the id is above n
    "no_record",             # no accepted record carries the id
    "named_twice",           # a line that passed named the task before
    "before_ready",          # the start is before the ready time
    "wrong_duration",        # finish - start is not the processing time
    "processor_above_range", # a processor number above m
    "processor_below_zero",  # a negative processor number
    "overlap",               # the processor is busy with another task then
    "processor_count",       # the number of processors is not the width
    "oversubscribed",        # an SWF log: more processors busy than the machine has
)

# The columns of Result.violations_frame(), in order.
VIOLATION_COLUMNS = ("line", "task", "kind", "message", "start", "finish", "ready", "duration",
                     "width", "processor", "position", "other_task", "count")


def _table(columns, as_frame):
    """A dict of numpy arrays as a pandas DataFrame when pandas imports (or
    as_frame is True), else as it is (as_frame=False forces the dict)."""
    if as_frame is False:
        return columns
    try:
        import pandas
    except ImportError:
        if as_frame:
            raise
        return columns
    return pandas.DataFrame(columns, copy=False)


def _fspath(path):
    """A path given as str or os.PathLike, as a str."""
    path = _os.fspath(path)
    if isinstance(path, bytes):
        path = _os.fsdecode(path)
    return path


class Result:
    """What a check found. `verdict` is "passed", "violation", "incomplete"
    (the schedule ended before naming every task that needs a line) or
    "error" (the schedule file cannot be read). A violation is a result,
    never an exception.

    A Result is a value: to_bytes() writes it whole and Result.from_bytes()
    reads it back equal (==), in another process or on another machine; it
    pickles the same way. A result read back keeps everything but the pages,
    the SVG chart and the jobs table, which need the schedule's processors.
    Being compared by value, a Result is not hashable.
    """

    def __init__(self, checked=None, value=None):
        self._checked = checked  # the check's outputs; None for a result read back
        self._value = value

    def _held(self):
        """The C++ value, made once when first asked for."""
        if self._value is None:
            self._value = self._checked.value()
        return self._value

    def _source(self):
        """What answers the properties: the check itself, without a copy of
        its result, or the value read back."""
        return self._held() if self._checked is None else self._checked

    @classmethod
    def from_bytes(cls, data):
        """The result that to_bytes() wrote. Bytes it did not write raise
        ValueError, saying why."""
        return cls(value=_tessivo.ScheduleResult.from_bytes(bytes(data)))

    def to_bytes(self):
        """The whole result as bytes, for Result.from_bytes()."""
        return self._held().to_bytes()

    def __reduce__(self):
        return (_result_from_bytes, (self.to_bytes(),))

    def __eq__(self, other):
        if not isinstance(other, Result):
            return NotImplemented
        return self._held() == other._held()

    __hash__ = None

    @property
    def verdict(self):
        """"passed", "violation", "incomplete" or "error"."""
        return self._source().verdict

    @property
    def passed(self):
        """True exactly when tessivo passes the schedule."""
        return self.verdict == "passed"

    @property
    def message(self):
        """The first violation's message, the error, "too  few tasks in the
        schedule file" for an incomplete schedule, or None when it passed."""
        return self._source().message

    @property
    def violations(self):
        """The violations, as dicts: the first one, or with all=True every
        one, as the JSON document holds them. Every dict has

        line      the line (row) number, from 1
        task      the line's id, or None when it could not be read
        message   tessivo's message
        kind      one of VIOLATION_KINDS

        and the keys that apply to its kind:

        start, finish            the line's times (every kind but "field")
        ready, duration, width   the task's record (from "named_twice" on)
        processor, position      the processor at fault and its place among
                                 the line's processors, from 0 (the
                                 "processor_..." kinds and "overlap")
        other_task               "overlap": the task that holds the processor
        count                    "processor_count": the processors named;
                                 "oversubscribed": the processors busy"""
        return self._source().violations()

    def violations_frame(self):
        """The violations as a pandas DataFrame, one row per violation, with
        the columns VIOLATION_COLUMNS; a key that does not apply to a row's
        kind is missing (<NA>). Columns are integers (Int64), but for times
        with a fraction (a Batsim jobs.csv): those times are Float64."""
        import pandas
        violations = self.violations
        frame = pandas.DataFrame(violations, columns=list(VIOLATION_COLUMNS))
        for column in VIOLATION_COLUMNS:
            if column not in ("message", "kind"):
                whole = all(isinstance(v.get(column), (int, type(None))) for v in violations)
                frame[column] = frame[column].astype("Int64" if whole else "Float64")
        return frame

    @property
    def missing_tasks(self):
        """For an incomplete schedule, the ids of every task that needs a line
        and had none; otherwise empty."""
        return self._source().missing_tasks

    @property
    def notes(self):
        """What the schedule's format adds, by the key the JSON document
        gives it: for a Batsim jobs.csv, "rejected_tasks" (the ids of the jobs
        its rows reject) and "unchecked_durations" (a count). Empty for
        tessivo's own format."""
        return self._source().notes()

    @property
    def rejected_tasks(self):
        """For a Batsim jobs.csv, the ids of the jobs its rows reject (they
        are not missing); otherwise empty."""
        return self.notes.get("rejected_tasks", [])

    @property
    def metrics(self):
        """The metrics of the lines that passed, as a dict (makespan,
        utilization, waits, slowdowns, ...; None where a value does not
        exist): the JSON document's, value for value, each number an int where
        the document writes a whole number."""
        return self._source().metrics()

    def tasks(self, as_frame=None):
        """One row per task that passed, in line order: the per-task table a
        paper's analysis starts from. Columns:

        id                the task's id
        user              its user id (SWF field 12), or -1
        submit            its ready time (field 2)
        start, finish     as the line gives them
        run               its processing time (field 4): finish - start
        width             its processors (field 5)
        requested         its requested time (field 9), or -1
        estimate          what tessivo-schedule plans with: the larger of run
                          and requested, or run when requested is -1 or 0
        wait              start - submit
        turnaround        finish - submit
        slowdown          turnaround / run; NaN for a task of run time 0
        bounded_slowdown  max(1, turnaround / max(run, tau)), with the check's tau

        The measures are those the metrics are computed from, value for value
        (see `man tessivo-report`). A pandas DataFrame when pandas imports,
        else a dict of numpy arrays; as_frame=False gives the dict, and
        as_frame=True insists on the DataFrame. A schedule that could not be
        read has no rows."""
        return _table(self._source().task_columns(), as_frame)

    @property
    def lines_read(self):
        """How many rows (lines) were checked."""
        return self._source().lines_read

    def _outputs(self, what):
        """The check's outputs, which a result read back does not have."""
        if self._checked is None:
            raise ValueError(f"a result read back from bytes has no {what}: it needs the schedule's "
                             "processors; check the schedule again for it")
        return self._checked

    def to_json(self):
        """The JSON document `tessivo-report --json FILE` writes for the same
        schedule file, as a str."""
        return self._source().to_json()

    def to_html(self):
        """The HTML page `tessivo-report --html FILE` writes, as a str."""
        return self._outputs("page").html()

    def to_svg(self):
        """The SVG chart `tessivo-report --svg FILE` writes, as a str."""
        return self._outputs("chart").svg()

    def to_csv(self):
        """The jobs table (Batsim's jobs.csv) `tessivo-report --csv FILE`
        writes, as a str."""
        return self._outputs("jobs table").csv()

    def write_json(self, path):
        """Writes to_json() to `path`. Like every write_* method: the file is
        written beside its target and renamed over it once complete; a path
        that names the trace's or the schedule's file raises ValueError, one
        that cannot be written OSError."""
        if self._checked is None:
            self._held().write_json(_fspath(path))
        else:
            self._checked.write_json(_fspath(path))

    def write_html(self, path):
        """Writes the HTML page to `path` (see write_json)."""
        self._outputs("page").write_html(_fspath(path))

    def write_svg(self, path):
        """Writes the SVG chart to `path` (see write_json)."""
        self._outputs("chart").write_svg(_fspath(path))

    def write_csv(self, path):
        """Writes the jobs table to `path` (see write_json)."""
        self._outputs("jobs table").write_csv(_fspath(path))

    def _repr_html_(self):
        """The page, inline in Jupyter: in an iframe of its own, since it
        carries its own style sheet and script."""
        if self._checked is None:
            return None
        return ('<iframe style="width:100%;height:40em;border:0" srcdoc="'
                + _html.escape(self.to_html(), quote=True) + '"></iframe>')

    def __repr__(self):
        if self.message is None:
            return "<tessivo.Result passed>"
        return f"<tessivo.Result {self.verdict}: {self.message}>"


class _Results(list):
    """The results of a check of several schedules together, with their
    comparison's outputs."""
    compared = None


def _result_from_bytes(data):
    """How pickle makes a Result again."""
    return Result.from_bytes(data)


class Schedule:
    """A baseline schedule made by Trace.schedule(): its lines are exactly
    those `tessivo-schedule --policy POLICY [--order ORDER]` writes for the
    trace, in start order.

    policy, order   as made (order is None for "recorded")
    too_wide        how many jobs need more processors than the machine has
                    and never start (the schedule is then incomplete)
    without_wait    "recorded": how many jobs the trace records no wait for,
                    left out
    too_few         "recorded": how many jobs find fewer free processors
                    than they need at their recorded start, left out
    len(schedule)   its number of lines

    Check it with trace.check(schedule), compare it with trace.compare(), or
    write it with write(path).
    """

    def __init__(self, made, trace_path, policy, order):
        self._made = made
        self._trace_path = trace_path
        self.policy = policy
        self.order = order

    @property
    def too_wide(self):
        return self._made.too_wide

    @property
    def without_wait(self):
        return self._made.without_wait

    @property
    def too_few(self):
        return self._made.too_few

    def __len__(self):
        return len(self._made)

    def arrays(self):
        """The lines as read-only numpy arrays, as check_arrays takes them: a
        dict {"id", "start", "finish" (int32, a value per line), "offsets"
        (int64, one more than the lines), "processors" (int32, every line's
        processors one after another: line k's are
        processors[offsets[k]:offsets[k + 1]])}."""
        return self._made.arrays()

    def to_text(self):
        """The schedule in tessivo's format, as a str: tessivo-schedule's bytes."""
        return self._made.text()

    def write(self, path):
        """Writes the schedule to `path` in tessivo's format: beside it, then
        renamed into place once whole. A path that names the trace raises
        ValueError, one that cannot be written OSError."""
        _tessivo.write_text(_fspath(path), self._made.text(), self._trace_path)

    def __repr__(self):
        made = self.policy if self.order is None else f"{self.policy}/{self.order}"
        return f"<tessivo.Schedule {made}: {len(self)} lines>"


class Comparison:
    """Several schedules of one trace, checked as `tessivo-report` compares
    schedule files (see Trace.compare), or results combined with
    Comparison.of().

    results   a dict of Result by label, in the order given: each what a
              check of that schedule alone finds
    """

    def __init__(self, results, compared=None):
        self.results = results
        self._compared = compared  # the comparison's outputs; None when combined

    @classmethod
    def of(cls, results):
        """The comparison of results made apart (by several checks, in other
        processes, read back from bytes): `results` is a dict {label:
        Result}. Its table() is the one a comparison of their schedules
        shows; the JSON document and the page need the schedules checked
        together (Trace.compare)."""
        named = {}
        for label, result in results.items():
            if not isinstance(result, Result):
                raise TypeError(f"{label}: a Result, not {type(result).__name__}")
            if str(label) in named:
                raise ValueError(f"two results are labelled {str(label)!r}")
            named[str(label)] = result
        return cls(named)

    def table(self):
        """The table of headline metrics as a pandas DataFrame, a row per
        schedule (indexed by label): the values of `tessivo-report --table
        csv`, with their full digits; NaN where a schedule has no value. A
        column whose values are all whole numbers is int64. The column "best"
        names the columns where the row holds the best value (NaN for
        none)."""
        import pandas
        if self._compared is not None:
            columns = self._compared.table()
        else:
            columns = _tessivo.results_table([r._held() for r in self.results.values()], list(self.results))
        return pandas.DataFrame(columns).set_index("schedule")

    def _outputs(self, what):
        if self._compared is None:
            raise ValueError(f"a comparison of results made apart has no {what}: compare the "
                             "schedules together with Trace.compare()")
        return self._compared

    def to_json(self):
        """The comparison's JSON document, as `tessivo-report --json` writes it
        for the same files, as a str."""
        return self._outputs("JSON document").to_json()

    def to_html(self):
        """The comparison page `tessivo-report --html` writes, as a str."""
        return self._outputs("page").html()

    def write_json(self, path):
        """Writes to_json() to `path` (see Result.write_json; no input of the
        comparison may be named)."""
        self._outputs("JSON document").write_json(_fspath(path))

    def write_html(self, path):
        """Writes the comparison page to `path` (see write_json)."""
        self._outputs("page").write_html(_fspath(path))

    def _repr_html_(self):
        """The comparison page, inline in Jupyter, in an iframe of its own."""
        if self._compared is None:
            return None
        return ('<iframe style="width:100%;height:48em;border:0" srcdoc="'
                + _html.escape(self.to_html(), quote=True) + '"></iframe>')

    def __repr__(self):
        verdicts = ", ".join(f"{label}: {r.verdict}" for label, r in self.results.items())
        return f"<tessivo.Comparison {verdicts}>"


class Trace:
    """A task file (SWF trace, or Batsim JSON workload; plain, gzip or zstd),
    read once.

    Trace(path) raises TraceError when the file cannot be read or its header
    is refused, with tessivo's message. Trace(path, task_count="records")
    takes n as the largest id of an accepted record rather than from the
    header's MaxJobs and MaxRecords, so a header without them is read (as
    tessivo-report --task-count records reads it). A Batsim workload's
    schedule is its jobs.csv; its `tasks` hold whole seconds, rounded down
    (duration -1 for a job whose profile fixes none).

    processors   m, the processor count (processors 0 to m exist)
    task_count   n, the task count (at most n rows are checked; no id above n)
    tasks        the accepted records as numpy int32 arrays (int64 for a
                 column of a workload with a time beyond 32 bits), in file
                 order:
                 a dict {"id", "ready", "duration", "width", "user",
                 "requested", "estimate"}: user (field 12) and requested
                 (field 9) are -1 where the record has none; estimate is what
                 tessivo-schedule plans with (see Result.tasks)
    path         the path as given
    """

    def __init__(self, path, task_count="header"):
        self._trace = _tessivo.Trace(_fspath(path), task_count)

    @property
    def path(self):
        return self._trace.path

    @property
    def processors(self):
        return self._trace.processors

    @property
    def task_count(self):
        return self._trace.task_count

    @property
    def tasks(self):
        return self._trace.tasks

    @property
    def task_ids(self):
        """The ids of the tasks tessivo checks (the accepted records with
        ids 0 to n), in id order, as a numpy int32 array: the tasks windows
        are cut from."""
        return self._trace.task_ids()

    def window(self, first_id, jobs):
        """The window of `jobs` consecutive tasks of task_ids, from the task
        `first_id` on, as a Trace of its own: its tasks renumbered from 1 in
        order, their submit times shifted so that the earliest is 0, every
        other field as the trace writes it, and the trace's header with
        MaxJobs and MaxRecords set to `jobs` (see `man tessivo-sweep`,
        WINDOWS). Its `text` is the window as an SWF file, which write()
        writes. tessivo-sweep cuts the same windows.

        An id that no task has, or a window that passes the last task,
        raises ValueError; so does a Batsim workload, which has no windows.
        The trace's file is read again, once, the first time a window is
        cut from it."""
        window = Trace.__new__(Trace)
        window._trace = self._trace.window(int(first_id), int(jobs))
        window._source = self.path
        return window

    @property
    def text(self):
        """A window's SWF text; None for a trace read from a file."""
        return self._trace.text

    def write(self, path):
        """Writes a window's text to `path`: beside it, then renamed into
        place once whole. A trace read from a file has nothing to write
        (ValueError); a path that names the trace the window was cut from
        raises ValueError, one that cannot be written OSError."""
        if self.text is None:
            raise ValueError(f"{self.path} is a file already: only a window is written")
        _tessivo.write_text(_fspath(path), self.text, getattr(self, "_source", self.path))

    def task_frame(self):
        """The trace's accepted records as a pandas DataFrame, in file order,
        with the columns of `tasks`."""
        import pandas
        return pandas.DataFrame(self._trace.tasks, copy=False)

    def check(self, schedule, all=False, tau=10, name=None, time_tolerance=0, workload=None):
        """Checks a schedule against the trace, with tessivo's checks.

        schedule  one of:
                  - a path (str or os.PathLike) of a schedule file, plain, gzip
                    or zstd; one that cannot be read gives verdict "error";
                    the file may be Batsim's jobs.csv (see
                    `man tessivo-report`, BATSIM FILES);
                  - an iterable of rows (id, start, finish, processors), where
                    processors is a sequence of processor numbers in the row's
                    order; row k (from 1) is line k of a schedule file;
                  - a pandas DataFrame with columns id, start, finish and
                    processors (a sequence per row);
                  - a Schedule made by Trace.schedule();
                  for large schedules, check_arrays is faster.
                  Values are ints or numpy integers of any size: one outside
                  the 32-bit signed range is that line's field problem, as in
                  a file. A float, a bool or a row of the wrong shape raises
                  TypeError or ValueError naming the row ("row 3: ...").
                  The schedule ends after the last row, as a file ends.
        all       go on after a violation: check every row tessivo would read
                  (a row that fails enters nothing), and report every
                  violation; otherwise the check stops at the first, as
                  tessivo does.
        tau       the bounded-slowdown threshold in seconds (default 10).
        name      what the HTML page and the SVG chart call the schedule
                  (their title is "<trace path> and <name>"); by default the
                  schedule's path, or "rows".
        time_tolerance, workload
                  for a Batsim jobs.csv: how far its times may be off, in
                  seconds (a number or its text, read to the microsecond;
                  default 0), and the workload_name whose rows are checked
                  (default: all), as tessivo-report's --time-tolerance and
                  --workload.

        Returns a Result. The GIL is released while the schedule is checked.
        """
        pending = self._pending(schedule, None if name is None else str(name))
        return self._compare([pending], [pending.name], all, tau, False, time_tolerance, workload)[0]

    def compare(self, schedules, all=False, tau=10, common_tasks=False):
        """Checks several schedules against the trace and compares them, as
        `tessivo-report TRACE S1 S2 ...` does.

        schedules  a dict {label: schedule}, each schedule anything check()
                   takes (a path, rows, a DataFrame); the labels name the
                   schedules in the tables, the JSON and the page, in the
                   order given.
        all, tau   as for check().
        common_tasks  measure every schedule over the tasks that every
                   schedule that passed ran, as tessivo-report --common-tasks
                   does (see `man tessivo-report`, COMPARISON).

        Returns a Comparison. The schedules are checked at once, as many as
        the cores and the memory allow, with the GIL released; its JSON equals
        tessivo-report's on the same files when the labels are those it
        gives them.
        """
        labels = [str(label) for label in schedules]
        # A file keeps its path as its name; the label names it in the tables.
        pending = [self._pending(schedule, label, name_files=False)
                   for label, schedule in zip(labels, schedules.values())]
        results = self._compare(pending, labels, all, tau, common_tasks)
        return Comparison(dict(zip(labels, results)), results.compared)

    def _compare(self, pending, labels, all, tau, common_tasks, time_tolerance=0, workload=None):
        """Checks the pending schedules together, labelled `labels`: a Result
        each, in order, and the comparison's outputs as `compared`."""
        compared = self._trace.compare(pending, labels, bool(all), float(tau),
                                       bool(common_tasks), str(time_tolerance),
                                       None if workload is None else str(workload))
        results = _Results(Result(compared.schedule(k)) for k in range(len(pending)))
        results.compared = compared
        return results

    def schedule(self, policy, order=None):
        """A baseline schedule of the trace, made as tessivo-schedule makes it
        (see `man tessivo-schedule` for the exact rules).

        policy  "fcfs", "easy" or "conservative", or "recorded": the schedule
                the trace records (each job at its submit time plus its
                recorded wait)
        order   the queue order of fcfs, easy and conservative: "submit" (the
                default), "sjf", "smallest", "saf", "wfp3", "unicef" or "f1";
                "recorded" takes none

        Returns a Schedule. An unknown policy or order, an order with
        "recorded", or a trace that is a Batsim workload raises ValueError; a
        job that would finish past 2147483647, OverflowError. The GIL is
        released while it is made."""
        made = self._trace.schedule(str(policy), None if order is None else str(order))
        if order is None and policy != "recorded":
            order = "submit"
        return Schedule(made, self.path, str(policy), None if order is None else str(order))

    def _pending(self, schedule, name, name_files=True):
        """A schedule in any form check() takes, converted to be checked;
        `name` is what its outputs call it (None: the schedule's path, "POLICY
        schedule" for a baseline, or "rows"); a file is called by its path
        unless `name_files`."""
        if isinstance(schedule, Schedule):
            return _tessivo.schedule_baseline(schedule._made,
                                              f"{schedule.policy} schedule" if name is None else name)
        if isinstance(schedule, (str, bytes, _os.PathLike)):
            path = _fspath(schedule)
            return _tessivo.schedule_file(path, path if name is None or not name_files else name)
        name = "rows" if name is None else name
        columns = getattr(schedule, "columns", None)
        if columns is not None and hasattr(schedule, "iloc"):
            missing = [c for c in ("id", "start", "finish", "processors") if c not in columns]
            if missing:
                raise ValueError("the DataFrame lacks the column(s) " + ", ".join(missing))
            return _tessivo.schedule_columns(
                schedule["id"].to_numpy(), schedule["start"].to_numpy(),
                schedule["finish"].to_numpy(), schedule["processors"].to_numpy(), name)
        return _tessivo.schedule_rows(schedule, name)

    def check_arrays(self, id, start, finish, offsets, processors, all=False, tau=10,
                     name="rows"):
        """Checks a schedule given as numpy arrays: the fast way for large ones.

        id, start, finish  integer arrays of n values: row k's fields
        offsets            an integer array of n + 1 values, from 0 to
                           len(processors), never decreasing
        processors         every row's processors, one after another, in each
                           row's order: row k's are
                           processors[offsets[k]:offsets[k + 1]]
        all, tau, name     as for check()

        Any integer dtype is accepted; a value outside the 32-bit signed range
        is its row's field problem, as in a file. An array of floats raises
        TypeError; arrays of mismatched lengths, or offsets that do not fit
        the processors, ValueError. Returns a Result, as check() does.
        """
        pending = _tessivo.schedule_arrays(id, start, finish, offsets, processors, str(name))
        return self._compare([pending], [pending.name], all, tau, False)[0]

    def __repr__(self):
        return (f"<tessivo.Trace {self.path!r}: {self.processors} processors, "
                f"{self.task_count} tasks>")


def sweep(plan, out, windows_only=False, pages=False, client=None, processes=None, progress=None, base=None):
    """Runs a sweep, every trace x every window x every scheduler of `plan`
    (a TOML file, or a dict of the same structure), into the folder `out`,
    as `tessivo-sweep PLAN -o OUT` does: see tessivo._sweep.sweep and `man
    tessivo-sweep`. Returns a SweepResult; a fault in the plan raises
    PlanError before any cell runs."""
    from ._sweep import sweep as run
    return run(plan, out, windows_only=windows_only, pages=pages, client=client, processes=processes,
               progress=progress, base=base)


def __getattr__(name):
    # The sweep's classes, imported when first asked for.
    if name in ("PlanError", "SweepResult"):
        from . import _sweep
        return getattr(_sweep, name)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
