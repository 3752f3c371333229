"""Where a sweep's cells run: a pool of local processes, or a Dask
distributed cluster. Both take the same batches of cell specs and give back
each batch's outcomes as it finishes, whatever the order; the client alone
writes the results."""

import os
import signal
import sys
from concurrent.futures import FIRST_COMPLETED, ProcessPoolExecutor, wait
from concurrent.futures.process import BrokenProcessPool

from .cells import run_cells

# How often a local pool whose process died is made anew before the cells
# left are given up.
_POOL_RESTARTS = 3


def _lost(batch, why):
    """The outcomes of a batch that no process could finish."""
    return [{"key": spec["key"], "verdict": "error", "message": why, "result": None, "seconds": 0.0}
            for spec in batch]


def _worker_started():
    # A terminated worker ends as an exception, so that a command it runs
    # is ended with it (cells.py kills the command's session).
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(128 + signum))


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

    def _pool(self):
        import multiprocessing
        # Forked, the workers start at once with the module loaded, and a
        # script that calls tessivo.sweep() needs no __main__ guard.
        methods = multiprocessing.get_all_start_methods()
        context = multiprocessing.get_context("fork" if "fork" in methods else None)
        return ProcessPoolExecutor(max_workers=self.processes, mp_context=context, initializer=_worker_started)

    def run(self, batches):
        """Yields each batch's outcomes as it finishes."""
        left = dict(enumerate(batches))
        restarts = 0
        while left:
            pool = self._pool()
            try:
                pending = {pool.submit(run_cells, batch): k for k, batch in left.items()}
                broken = False
                while pending and not broken:
                    done, _ = wait(pending, return_when=FIRST_COMPLETED)
                    for future in done:
                        k = pending.pop(future)
                        try:
                            outcomes = future.result()
                        except BrokenProcessPool:
                            broken = True
                            continue
                        del left[k]
                        yield outcomes
            finally:
                _stop(pool)
            if broken:
                restarts += 1
                if restarts > _POOL_RESTARTS:
                    for k, batch in list(left.items()):
                        del left[k]
                        yield _lost(batch, "the process running this cell died, "
                                           f"{restarts} times over")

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


class DaskEngine:
    """A Dask distributed scheduler: `client` is a distributed.Client, the
    scheduler's address, or the file its --scheduler-file wrote. The workers read the inputs from the paths the
    client gives, which they share with it (a cluster's file system)."""

    def __init__(self, client):
        import distributed
        self._own = isinstance(client, str)
        if not self._own:
            self.client = client
        elif os.path.isfile(client):  # the file dask-scheduler --scheduler-file writes
            self.client = distributed.Client(scheduler_file=client)
        else:
            self.client = distributed.Client(client)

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
                    outcomes = _lost(batch_of[future.key], f"the Dask task running this cell failed: {failure}")
                future.release()
                yield outcomes
        finally:
            self.client.cancel([f for f in futures if not f.done()])

    def close(self):
        if self._own:
            self.client.close()
