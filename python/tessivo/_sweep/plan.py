"""A sweep's plan: its traces, its schedulers, its windows and its report,
read from a TOML file or given as a dict, and checked whole before any cell
runs. A fault in the plan is a PlanError whose message names the plan's
line where one is known ("plan.toml:7: ...")."""

import hashlib
import json
import os
import re
import string
from dataclasses import dataclass, field
from typing import Optional

from .. import _tessivo

# What a command waits for its scheduler, by default, in seconds.
DEFAULT_TIMEOUT = 600.0
DEFAULT_TAU = 10.0

# The placeholders each kind of scheduler may use.
FILES_PLACEHOLDERS = ("trace", "window")
COMMAND_PLACEHOLDERS = ("trace", "trace_file", "window", "jobs")

# A trace's or a scheduler's name: it names files and folders of the sweep's
# results too.
_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.+-]*\Z")


class PlanError(ValueError):
    """A fault in a sweep's plan; nothing was run."""


@dataclass
class TraceEntry:
    name: str
    path: str                      # absolute
    task_count: str = "header"
    workload: Optional[str] = None


@dataclass
class SchedulerEntry:
    name: str
    kind: str                      # "policy", "files" or "command"
    policy: Optional[str] = None
    order: Optional[str] = None
    files: Optional[str] = None    # the pattern, as written
    command: Optional[list] = None
    timeout: float = DEFAULT_TIMEOUT

    def schedule_path(self, folder, trace, window):
        """The file a `files` scheduler names for a cell: its pattern filled
        in, then taken from `folder`."""
        return os.path.normpath(os.path.join(folder, os.path.expanduser(self.files.format(trace=trace,
                                                                                        window=window))))

    def definition(self):
        """What the scheduler is, for the fingerprint of its cells."""
        if self.kind == "policy":
            return {"policy": self.policy, "order": self.order}
        if self.kind == "files":
            return {"files": self.files}
        return {"command": self.command, "timeout": self.timeout}


@dataclass
class WindowEntry:
    jobs: int
    count: int
    seed: int = 0


@dataclass
class Plan:
    traces: list
    schedulers: list
    windows: Optional[WindowEntry]
    reference: str
    tau: float
    seed: int                      # of the bootstrap
    folder: str                    # what its relative paths are relative to
    source: str                    # its file, or "plan" for a dict
    sha256: str
    data: dict = field(repr=False)  # as read
    lines: object = field(repr=False, default=None)

    def error(self, message, *path):
        """A PlanError about the entry at `path` (keys from the top)."""
        return _error(self.source, self.lines, message, path)

    def scheduler(self, name):
        return next(s for s in self.schedulers if s.name == name)


def _error(source, lines, message, path):
    line = lines.line_of(path) if lines is not None else None
    where = f"{source}:{line}" if line else source
    return PlanError(f"{where}: {message}")


class _KeyLines:
    """The line on which each key of a TOML text is defined, from the
    tables' headers and the keys' assignments (an inline table's keys are
    found at the line of the key that holds it)."""

    _HEADER = re.compile(r"\s*\[(?!\[)(?P<key>[^\]]*)\]\s*(#.*)?$")
    _PART = r"""(?:[A-Za-z0-9_-]+|"(?:[^"\\]|\\.)*"|'[^']*')"""
    _ASSIGNMENT = re.compile(rf"\s*(?P<key>{_PART}(?:\s*\.\s*{_PART})*)\s*=")

    def __init__(self, text):
        self._lines = {}
        table = ()
        for number, line in enumerate(text.splitlines(), 1):
            header = self._HEADER.match(line)
            if header:
                table = self._parts(header.group("key"))
                self._lines.setdefault(table, number)
                continue
            assignment = self._ASSIGNMENT.match(line)
            if assignment:
                self._lines.setdefault(table + self._parts(assignment.group("key")), number)

    @classmethod
    def _parts(cls, key):
        parts = re.findall(cls._PART, key)
        return tuple(p[1:-1] if p[:1] in "\"'" else p for p in parts)

    def line_of(self, path):
        """The line of `path`, or of its nearest enclosing key; None."""
        path = tuple(path)
        while path:
            if path in self._lines:
                return self._lines[path]
            path = path[:-1]
        return None


def _toml_error(source, failure):
    """A TOML syntax error as a PlanError naming its line."""
    text = str(failure)
    match = re.search(r"\s*\(at line (\d+), column \d+\)$", text)
    if match:
        return PlanError(f"{source}:{match.group(1)}: {text[:match.start()]}")
    return PlanError(f"{source}: {text}")


def _toml_reader():
    try:
        import tomllib
    except ImportError:  # before Python 3.11
        try:
            import tomli as tomllib
        except ImportError:
            raise PlanError("reading a TOML plan needs Python 3.11 or later (tomllib), or the tomli package")
    return tomllib


def load_plan(plan, base=None):
    """The Plan of `plan`: the path of a TOML file, or a dict of the same
    structure (whose relative paths are relative to `base`, by default the
    current folder). Raises PlanError."""
    if isinstance(plan, dict):
        source = "plan"
        folder = os.path.abspath(base if base is not None else os.getcwd())
        data = plan
        lines = None
        try:
            canonical = json.dumps(plan, sort_keys=True, ensure_ascii=False)
        except (TypeError, ValueError) as failure:
            raise PlanError(f"plan: a plan holds strings, numbers, lists and tables only ({failure})")
        digest = hashlib.sha256(canonical.encode()).hexdigest()
    else:
        tomllib = _toml_reader()
        source = os.fspath(plan)
        if isinstance(source, bytes):
            source = os.fsdecode(source)
        try:
            with open(source, "rb") as file:
                raw = file.read()
        except OSError as failure:
            raise PlanError(f"{source}: cannot read the plan: {failure.strerror or failure}")
        try:
            text = raw.decode("utf-8")
            data = tomllib.loads(text)
        except UnicodeDecodeError:
            raise PlanError(f"{source}: the plan is not UTF-8 text")
        except tomllib.TOMLDecodeError as failure:
            raise _toml_error(source, failure)
        folder = os.path.dirname(os.path.abspath(source))
        lines = _KeyLines(text)
        digest = hashlib.sha256(raw).hexdigest()
    return _Reader(source, lines, folder).read(data, digest)


class _Reader:
    """Checks a plan's structure, entry by entry."""

    def __init__(self, source, lines, folder):
        self.source = source
        self.lines = lines
        self.folder = folder

    def fail(self, message, *path):
        raise _error(self.source, self.lines, message, path)

    def table(self, value, *path):
        if not isinstance(value, dict):
            self.fail(f"{'.'.join(path)} is a table, not {_kind(value)}", *path)
        return value

    def known(self, table, keys, what, *path):
        for key in table:
            if key not in keys:
                self.fail(f"{what} has no key '{key}' (it takes {', '.join(keys)})", *path, key)

    def string(self, table, key, *path):
        value = table[key]
        if not isinstance(value, str):
            self.fail(f"{key} is a string, not {_kind(value)}", *path, key)
        return value

    def integer(self, table, key, smallest, *path):
        value = table[key]
        if isinstance(value, bool) or not isinstance(value, int):
            self.fail(f"{key} is a whole number, not {_kind(value)}", *path, key)
        if value < smallest:
            self.fail(f"{key} is at least {smallest}, not {value}", *path, key)
        return value

    def name(self, name, what, *path):
        if not _NAME.match(name):
            self.fail(f"{what} name '{name}' names files of the results: letters, digits and "
                      "_ . + - only, not first . + or -", *path)
        return name

    def path(self, value):
        return os.path.normpath(os.path.join(self.folder, os.path.expanduser(value)))

    def placeholders(self, text, allowed, what, *path):
        try:
            fields = [(f, c, s) for _, f, s, c in string.Formatter().parse(text) if f is not None]
        except ValueError as failure:
            self.fail(f"{what}: {failure} in '{text}' (write {{{{ and }}}} for braces)", *path)
        for name, conversion, spec in fields:
            if conversion or spec:
                self.fail(f"{what}: a placeholder is a name alone, not {{{name}{'!' + conversion if conversion else ''}"
                          f"{':' + spec if spec else ''}}} in '{text}'", *path)
            if name not in allowed:
                self.fail(f"{what}: unknown placeholder {{{name}}} in '{text}' (it takes "
                          + ", ".join("{" + a + "}" for a in allowed) + ")", *path)

    def read(self, data, digest):
        self.known(data, ("traces", "schedulers", "windows", "report"), "a plan")
        for key in ("traces", "schedulers"):
            if key not in data:
                self.fail(f"the plan has no [{key}] table")
        traces = [self.trace(name, value) for name, value in self.table(data["traces"], "traces").items()]
        schedulers = [self.scheduler(name, value)
                      for name, value in self.table(data["schedulers"], "schedulers").items()]
        if not traces:
            self.fail("[traces] names no trace", "traces")
        if not schedulers:
            self.fail("[schedulers] names no scheduler", "schedulers")
        windows = self.windows(data["windows"]) if "windows" in data else None
        report = self.table(data.get("report", {}), "report")
        self.known(report, ("reference", "tau", "seed"), "[report]", "report")
        reference = schedulers[0].name
        if "reference" in report:
            reference = self.string(report, "reference", "report")
            if reference not in [s.name for s in schedulers]:
                self.fail(f"the reference '{reference}' is none of the schedulers", "report", "reference")
        tau = DEFAULT_TAU
        if "tau" in report:
            tau = report["tau"]
            if isinstance(tau, bool) or not isinstance(tau, (int, float)) or not _tessivo.valid_tau(float(tau)):
                self.fail(f"tau is a positive number of seconds, not {tau!r}", "report", "tau")
            tau = float(tau)
        seed = self.integer(report, "seed", 0, "report") if "seed" in report else 0
        return Plan(traces, schedulers, windows, reference, tau, seed, self.folder, self.source, digest,
                    data, self.lines)

    def trace(self, name, value):
        self.name(name, "a trace", "traces", name)
        if isinstance(value, str):
            return TraceEntry(name, self.path(value))
        entry = self.table(value, "traces", name)
        self.known(entry, ("file", "task_count", "workload"), f"the trace '{name}'", "traces", name)
        if "file" not in entry:
            self.fail(f"the trace '{name}' has no file", "traces", name)
        trace = TraceEntry(name, self.path(self.string(entry, "file", "traces", name)))
        if "task_count" in entry:
            trace.task_count = self.string(entry, "task_count", "traces", name)
            if trace.task_count not in ("header", "records"):
                self.fail(f"task_count is \"header\" or \"records\", not \"{trace.task_count}\"",
                          "traces", name, "task_count")
        if "workload" in entry:
            trace.workload = self.string(entry, "workload", "traces", name)
        return trace

    def scheduler(self, name, value):
        where = ("schedulers", name)
        self.name(name, "a scheduler", *where)
        if not isinstance(value, dict):
            self.fail(f"the scheduler '{name}' is a table ({name} = {{ policy = \"fcfs\" }}), "
                      f"not {_kind(value)}", *where)
        self.known(value, ("policy", "order", "files", "command", "timeout"), f"the scheduler '{name}'", *where)
        kinds = [k for k in ("policy", "files", "command") if k in value]
        if not kinds:
            self.fail(f"the scheduler '{name}' has no kind: give it a policy, files or a command", *where)
        if len(kinds) > 1:
            self.fail(f"the scheduler '{name}' has {kinds[0]} and {kinds[1]}: one kind only", *where, kinds[1])
        kind = kinds[0]
        entry = SchedulerEntry(name, kind)
        for key, needs in (("order", "policy"), ("timeout", "command")):
            if key in value and kind != needs:
                self.fail(f"{key} belongs to a scheduler with a {needs}, not with {kind}", *where, key)
        if kind == "policy":
            entry.policy = self.string(value, "policy", *where)
            if entry.policy not in _tessivo.POLICIES:
                self.fail(f"unknown policy '{entry.policy}' (the policies: {', '.join(_tessivo.POLICIES)})",
                          *where, "policy")
            if "order" in value:
                entry.order = self.string(value, "order", *where)
                if entry.policy == "recorded":
                    self.fail("the recorded schedule has no queue to order", *where, "order")
                if entry.order not in _tessivo.ORDERS:
                    self.fail(f"unknown order '{entry.order}' (the orders: {', '.join(_tessivo.ORDERS)})",
                              *where, "order")
        elif kind == "files":
            pattern = self.string(value, "files", *where)
            self.placeholders(pattern, FILES_PLACEHOLDERS, "files", *where, "files")
            entry.files = pattern
        else:
            command = value["command"]
            if not isinstance(command, list) or not command or not all(isinstance(a, str) for a in command):
                self.fail("command is a list of its arguments (no shell reads it), such as "
                          "[\"python3\", \"sched.py\", \"{trace_file}\"]", *where, "command")
            for argument in command:
                self.placeholders(argument, COMMAND_PLACEHOLDERS, "command", *where, "command")
            entry.command = list(command)
            if "timeout" in value:
                timeout = value["timeout"]
                if isinstance(timeout, bool) or not isinstance(timeout, (int, float)) or not timeout > 0:
                    self.fail(f"timeout is a positive number of seconds, not {timeout!r}", *where, "timeout")
                entry.timeout = float(timeout)
        return entry

    def windows(self, value):
        entry = self.table(value, "windows")
        self.known(entry, ("jobs", "count", "seed"), "[windows]", "windows")
        for key in ("jobs", "count"):
            if key not in entry:
                self.fail(f"[windows] has no {key}", "windows")
        return WindowEntry(self.integer(entry, "jobs", 1, "windows"), self.integer(entry, "count", 1, "windows"),
                           self.integer(entry, "seed", 0, "windows") if "seed" in entry else 0)


def _kind(value):
    if isinstance(value, bool):
        return "a boolean"
    if isinstance(value, str):
        return "a string"
    if isinstance(value, (int, float)):
        return "a number"
    if isinstance(value, list):
        return "a list"
    if isinstance(value, dict):
        return "a table"
    return type(value).__name__
