"""Where a sweep's cells run: a pool of local processes, or a Dask
distributed cluster. Both take the same batches of cell specs and give back
each batch's outcomes as it finishes, whatever the order; the client alone
writes the results.

A cell that no process could finish (its process died, every time it was
tried) comes back marked `lost`: its row says so, and a rerun tries it
again."""

import os
import signal
from concurrent.futures import FIRST_COMPLETED, ProcessPoolExecutor, wait
from concurrent.futures.process import BrokenProcessPool

from . import cells
from .cells import run_cells

# How often a local pool whose process died is made anew, with every batch
# it had not finished, before the cells left are run one at a time.
_POOL_RESTARTS = 2
# How long a sweep waits for a Dask worker to connect, in seconds.
_DASK_WAIT = 120


def _lost(batch, why):
    """The outcomes of the cells of a batch that no process could finish."""
    return [{"key": spec["key"], "verdict": "error", "message": why, "result": None, "seconds": 0.0,
             "lost": True} for spec in batch]


def _stopped(signum, frame):
    # A worker told to stop ends its command first, then itself at once.
    cells.end_command()
    os._exit(128 + signum)


def _worker_started():
    signal.signal(signal.SIGTERM, _stopped)
    # Ctrl-C reaches the workers too: the client stops them (SIGTERM) once
    # it has kept what finished, so that none starts another cell first.
    signal.signal(signal.SIGINT, lambda signum, frame: None)


def available_cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


class LocalEngine:
    """A pool of `processes` local processes (by default one per core)."""

    def __init__(self, processes=None):
        self.processes = processes or available_cores()

    def workers(self):
        return self.processes

    def describe(self):
        return {"engine": "local processes", "processes": self.processes}

    def _pool(self, processes):
        import multiprocessing
        # Forked, the workers start at once with the module loaded, and a
        # script that calls tessivo.sweep() needs no __main__ guard.
        methods = multiprocessing.get_all_start_methods()
        context = multiprocessing.get_context("fork" if "fork" in methods else None)
        return ProcessPoolExecutor(max_workers=processes, mp_context=context, initializer=_worker_started)

    def _run(self, batches, processes):
        """Yields the outcomes of each batch that finished; the batches
        left unfinished by a process that died are in `left` when the pool
        broke, as the return value."""
        left = dict(enumerate(batches))
        pool = self._pool(processes)
        try:
            pending = {pool.submit(run_cells, batch): k for k, batch in left.items()}
            while pending:
                done, _ = wait(pending, return_when=FIRST_COMPLETED)
                for future in done:
                    k = pending.pop(future)
                    try:
                        outcomes = future.result()
                    except BrokenProcessPool:
                        continue
                    del left[k]
                    yield outcomes
        finally:
            _stop(pool)
        return list(left.values())

    def run(self, batches):
        """Yields each batch's outcomes as it finishes. When a process dies,
        the pool is made anew for the batches it had not finished; after
        _POOL_RESTARTS of those, the cells left run one at a time, alone, so
        that a cell whose process dies costs only itself."""
        left = list(batches)
        for _ in range(_POOL_RESTARTS + 1):
            if not left:
                return
            left = yield from self._run(left, self.processes)
        for spec in [spec for batch in left for spec in batch]:
            unfinished = yield from self._run([[spec]], 1)
            if unfinished:
                yield _lost([spec], "the process running this cell died; run the sweep again to retry it")

    def close(self):
        pass


def _stop(pool):
    """Ends the pool at once: what it still runs is not waited for."""
    processes = list((getattr(pool, "_processes", None) or {}).values())
    pool.shutdown(wait=False, cancel_futures=True)
    for process in processes:
        if process.is_alive():
            process.terminate()
    for process in processes:
        process.join(5)
        if process.is_alive():
            process.kill()
            process.join()


class DaskEngine:
    """A Dask distributed scheduler: `client` is a distributed.Client, the
    scheduler's address, or the file its --scheduler-file wrote. The
    workers read the inputs from the paths the client gives, which they
    share with it (a cluster's file system)."""

    def __init__(self, client):
        import distributed
        self._own = isinstance(client, str)
        if not self._own:
            self.client = client
        elif os.path.isfile(client):  # the file dask-scheduler --scheduler-file writes
            self.client = distributed.Client(scheduler_file=client, timeout=_DASK_WAIT)
        else:
            self.client = distributed.Client(client, timeout=_DASK_WAIT)
        try:
            self.client.wait_for_workers(1, timeout=_DASK_WAIT)
        except Exception:
            self.close()
            raise TimeoutError(f"no Dask worker connected to {self.client.scheduler.address} "
                               f"within {_DASK_WAIT} s")

    def workers(self):
        info = self.client.scheduler_info().get("workers", {})
        return max(1, sum(w.get("nthreads", 1) for w in info.values()))

    def describe(self):
        return {"engine": "dask", "scheduler": self.client.scheduler.address, "workers": self.workers()}

    def run(self, batches):
        import distributed
        futures = self.client.map(run_cells, batches, pure=False)
        batch_of = {future.key: batch for future, batch in zip(futures, batches)}
        try:
            for future in distributed.as_completed(futures):
                try:
                    outcomes = future.result()
                except Exception as failure:  # the task failed on every worker it was given
                    outcomes = _lost(batch_of[future.key], f"the Dask task running this cell failed: {failure}; "
                                                           "run the sweep again to retry it")
                future.release()
                yield outcomes
        finally:
            self.client.cancel([f for f in futures if not f.done()])

    def close(self):
        if self._own:
            self.client.close()
