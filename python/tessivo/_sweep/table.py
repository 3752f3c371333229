"""DIR/cells.csv: a row per cell, gained as each cell finishes.

Each row is one line (a message's line ends become spaces) written whole by
one write() on a file opened for appending, so that a sweep stopped at any
moment leaves every finished cell readable; a line cut short by a crash has
no line end and is not read. A rerun reads the rows it has and keeps them as
they are; the latest row of a cell is its row. When the sweep ends the file
is written anew, beside it, and renamed over it: a row per cell, the plan's
cells in the plan's order, then the rows of cells the plan no longer names
(kept, never read by the summaries)."""

import csv
import io
import os

from .. import _tessivo
from .files import replace_file

# The columns before and after the metrics.
KEY_COLUMNS = ("trace", "scheduler", "window")
LEADING_COLUMNS = KEY_COLUMNS + ("jobs", "verdict", "message", "violations")
TRAILING_COLUMNS = ("seconds", "trace_sha256", "schedule_sha256", "command_sha256", "cell_sha256")


def metric_path_name(path):
    """A number's column: its path in the metrics, joined with underscores
    ("wait_mean", "users_wait_max_mean")."""
    return "_".join(path)


def _flatten(metrics, prefix=()):
    """(path, value) of every number of a metrics dict, in its order."""
    for key, value in metrics.items():
        if isinstance(value, dict):
            yield from _flatten(value, prefix + (key,))
        else:
            yield prefix + (key,), value


def metric_columns():
    """Every number of a Result's metrics, as its column."""
    return tuple(metric_path_name(path) for path, _ in _flatten(_tessivo.metrics_shape()))


def metric_values(metrics):
    """{column: value} of a Result's metrics; the users' figures are absent
    where the trace has no user ids."""
    return {metric_path_name(path): value for path, value in _flatten(metrics) if value is not None}


def columns():
    return LEADING_COLUMNS + metric_columns() + TRAILING_COLUMNS


def text_of(value):
    """A value as the table writes it: a number at full precision (the
    shortest text that reads back to the same double), nothing for None."""
    if value is None:
        return ""
    if isinstance(value, float):
        return repr(value)
    return " ".join(str(value).split()) if isinstance(value, str) else str(value)


VERDICTS = ("passed", "violation", "incomplete", "error")


def _well_formed(row, numbers):
    """Whether a row read back is one the sweep could have written: a row
    damaged by hand or by the disk is not kept, and its cell runs again."""
    if row["verdict"] not in VERDICTS or len(row["cell_sha256"]) != 64:
        return False
    try:
        int(row["cell_sha256"], 16)
        for column in ("jobs", "violations"):
            if row[column]:
                int(row[column])
        for column in numbers:
            if row[column]:
                float(row[column])
    except ValueError:
        return False
    return True


class CellTable:
    """The rows of DIR/cells.csv, read when the sweep starts, and the file
    they are appended to."""

    def __init__(self, path):
        self.path = path
        self.columns = columns()
        self._rows = {}  # key -> (line, row)
        self._file = None
        if os.path.exists(path):
            self._read()

    def _read(self):
        with open(self.path, "rb") as file:
            data = file.read()
        # The last piece has no line end: empty, or a row a crash cut short.
        lines = []
        for raw in data.split(b"\n")[:-1]:
            try:
                lines.append(raw.decode("utf-8"))
            except UnicodeDecodeError:
                lines.append(None)  # damaged: not a row
        if not lines:
            return
        header = next(csv.reader([lines[0] or ""]), [])
        if tuple(header) != self.columns:
            raise ValueError(f"{self.path} is not a cells table of this tessivo-sweep (its columns differ); "
                             "move it away, or give another folder")
        numbers = set(metric_columns()) | {"seconds"}
        for line in lines[1:]:
            if line is None:
                continue
            try:
                fields = next(csv.reader([line]), None)
            except csv.Error:
                continue
            if fields is None or len(fields) != len(self.columns):
                continue
            row = dict(zip(self.columns, fields))
            if _well_formed(row, numbers):
                self._rows[tuple(row[c] for c in KEY_COLUMNS)] = (line, row)

    def row(self, key):
        """The row of the cell `key` (trace, scheduler, window), or None."""
        held = self._rows.get(key)
        return None if held is None else held[1]

    def line(self, values):
        """The line of a row given as {column: value}."""
        out = io.StringIO()
        csv.writer(out, lineterminator="").writerow([text_of(values.get(c)) for c in self.columns])
        return out.getvalue()

    def open(self):
        """Writes the table anew from the rows it holds (so that it ends
        with a whole line), then opens it for the rows to come."""
        self.rewrite(order=list(self._rows))
        self._file = os.open(self.path, os.O_WRONLY | os.O_APPEND)

    def append(self, values):
        """Adds the row of a cell that finished, whole."""
        line = self.line(values)
        row = dict(zip(self.columns, next(csv.reader([line]))))
        data = (line + "\n").encode("utf-8")
        written = os.write(self._file, data)
        while written < len(data):  # a short write, as a signal may cause
            written += os.write(self._file, data[written:])
        self._rows[tuple(row[c] for c in KEY_COLUMNS)] = (line, row)
        return row

    def sync(self):
        if self._file is not None:
            os.fsync(self._file)

    def close(self):
        if self._file is not None:
            os.fsync(self._file)
            os.close(self._file)
            self._file = None

    def rewrite(self, order):
        """The file written anew: the rows of the keys in `order` first, in
        that order, then every other row it holds."""
        first = [k for k in order if k in self._rows]
        chosen = set(first)
        keys = first + [k for k in self._rows if k not in chosen]
        header = io.StringIO()
        csv.writer(header, lineterminator="").writerow(self.columns)
        text = header.getvalue() + "\n" + "".join(self._rows[k][0] + "\n" for k in keys)
        replace_file(self.path, text.encode("utf-8"))
