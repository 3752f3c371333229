"""What the tests of the tessivo package share: tessivo-report, run on the
same files as the reference, and a schedule's rows in each form the package
takes."""

import os
import re
import subprocess

import numpy as np
import pandas as pd
import pytest

REPORT = os.environ.get("TESSIVO_REPORT", "")
TRACES_DIR = os.environ.get("TESSIVO_TRACES_DIR", "")
SOURCE_DIR = os.environ.get("TESSIVO_SOURCE_DIR",
                            os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

# Four tasks on processors 0 to 4; task 3 takes no time (tests/four_tasks.h).
FOUR_TASKS = (
    "; MaxJobs: 4\n; MaxRecords: 4\n; MaxNodes: 4\n; MaxProcs: 4\n;\n"
    "1 0 0 10 2 -1 -1\n"
    "2 5 0 20 1 -1 -1\n"
    "3 0 0 0 1 -1 -1\n"
    "4 100 0 50 2 -1 -1\n")


def report_outputs(trace, schedule, *options, outputs=("json",), folder):
    """tessivo-report's output files on `trace` and `schedule` (a path, or a
    list of paths compared), as bytes by output name; the paths are passed
    as given, so titles match."""
    if not REPORT:
        pytest.skip("TESSIVO_REPORT names no tessivo-report")
    paths = {name: os.path.join(folder, f"reference.{name}") for name in outputs}
    command = [REPORT, *options]
    for name, path in paths.items():
        command += [f"--{name}", path]
    schedules = list(schedule) if isinstance(schedule, (list, tuple)) else [schedule]
    subprocess.run(command + [trace, *schedules], stdout=subprocess.DEVNULL, check=False)
    result = {}
    for name, path in paths.items():
        with open(path, "rb") as file:
            result[name] = file.read()
    return result


def schedule_text(rows):
    """The schedule file of `rows`: one line each, numbers in decimal."""
    return "".join(" ".join(str(v) for v in (i, s, f, *p)) + "\n" for i, s, f, p in rows)


def as_frame(rows):
    return pd.DataFrame({"id": [r[0] for r in rows], "start": [r[1] for r in rows],
                         "finish": [r[2] for r in rows],
                         "processors": [list(r[3]) for r in rows]})


def as_arrays(rows):
    """id, start, finish, offsets, processors as check_arrays takes them."""
    lengths = [len(r[3]) for r in rows]
    offsets = np.zeros(len(rows) + 1, dtype=np.int64)
    np.cumsum(lengths, out=offsets[1:])
    flat = [p for r in rows for p in r[3]]
    return (np.array([r[0] for r in rows], dtype=np.int64), np.array([r[1] for r in rows], dtype=np.int64),
            np.array([r[2] for r in rows], dtype=np.int64), offsets, np.array(flat, dtype=np.int64))


def fits_int64(rows):
    return all(-2**63 <= v < 2**63 for r in rows for v in (r[0], r[1], r[2], *r[3]))


FIELD = re.compile(r"[+-]?[0-9]+")


def rows_of_text(text, limit):
    """The rows that stand for a schedule file's first `limit` lines, or None
    when a line is not numbers alone (such a line has no row)."""
    rows = []
    for line in text.split("\n"):
        line = line.rstrip("\r")
        if not line or len(rows) == limit:
            break
        fields = [f for f in re.split(r"[ \t,]+", line) if f]
        if len(fields) < 3 or not all(FIELD.fullmatch(f) for f in fields):
            return None
        values = [int(f) for f in fields]
        rows.append((values[0], values[1], values[2], values[3:]))
    return rows


@pytest.fixture
def four_tasks(tmp_path):
    path = tmp_path / "trace.swf"
    path.write_text(FOUR_TASKS)
    return str(path)
