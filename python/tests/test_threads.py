"""Checks on one Trace from several threads at once give the results of the
same checks one after another (the check runs without the GIL)."""

import random
from concurrent.futures import ThreadPoolExecutor

import tessivo
from conftest import as_arrays


def synthetic_trace(path, tasks, processors):
    """A trace of `tasks` tasks, each of width 1 to 4, submitted at 10 * id."""
    rng = random.Random(7)
    lines = [f"; MaxJobs: {tasks}\n; MaxNodes: {processors}\n; MaxProcs: {processors}\n"]
    for task in range(1, tasks + 1):
        lines.append(f"{task} {10 * task} 0 {rng.randint(0, 50)} {rng.randint(1, 4)}\n")
    path.write_text("".join(lines))


def schedules(trace, count):
    """Schedules of their own that pass, fail or miss tasks: the tasks one
    after another in time, each on processors of its own choice."""
    tasks = trace.tasks
    made = []
    for seed in range(count):
        rng = random.Random(seed)
        rows, time = [], 0
        for k in range(len(tasks["id"])):
            start = max(time, int(tasks["ready"][k]))
            time = start + int(tasks["duration"][k])
            processors = rng.sample(range(trace.processors + 1), int(tasks["width"][k]))
            rows.append((int(tasks["id"][k]), start, time, processors))
        if seed % 3 == 1:  # an overlap, or a start before the ready time
            k = rng.randrange(1, len(rows))
            rows[k] = (rows[k][0], rows[k - 1][1], rows[k - 1][1] + rows[k][2] - rows[k][1], rows[k - 1][3])
        if seed % 3 == 2:  # an incomplete schedule
            del rows[rng.randrange(len(rows)) // 2::97]
        made.append(rows)
    return made


def test_threads_give_the_single_threaded_results(tmp_path):
    synthetic_trace(tmp_path / "trace.swf", 20000, 64)
    trace = tessivo.Trace(tmp_path / "trace.swf")
    made = schedules(trace, 6)
    # Processors as int32: each check borrows its array.
    arrays = [(*a[:4], a[4].astype("int32")) for a in (as_arrays(rows) for rows in made)]

    def check(k):
        first = trace.check_arrays(*arrays[k], all=k % 2 == 0)
        return first.to_json(), first.to_svg()

    alone = [check(k) for k in range(len(made))]
    assert {json.split('"verdict": "')[1].split('"')[0] for json, _ in alone} == {"passed", "violation", "incomplete"}
    for _ in range(3):
        with ThreadPoolExecutor(max_workers=4) as pool:
            assert list(pool.map(check, range(len(made)))) == alone
