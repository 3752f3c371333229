"""The statistics of a sweep, over the windows of each trace: for each
scheduler and main metric the mean, the median and a bootstrap confidence
interval of the mean; against the reference scheduler, paired by window,
the wins, ties and losses and the Wilcoxon signed-rank p-value.
tessivo-sweep(1) defines each; a cell enters them only when its check
passed."""

import math
import warnings
import zlib
from dataclasses import dataclass
from typing import Optional

import numpy as np

from .. import _tessivo
from .table import metric_path_name

CONFIDENCE = 0.95
RESAMPLES = 9999


@dataclass(frozen=True)
class MainMetric:
    column: str            # its column in cells.csv ("wait_mean")
    heading: str           # for a person ("mean wait (s)")
    higher_is_better: bool


def main_metrics():
    """The comparison table's headline metrics but the task count, which
    the verdicts already tell."""
    metrics = []
    for entry in _tessivo.HEADLINE_METRICS:
        if entry["metric"] == "tasks":
            continue
        path = (entry["metric"],) if entry["statistic"] is None else (entry["metric"], entry["statistic"])
        metrics.append(MainMetric(metric_path_name(path), entry["heading"], entry["higher_is_better"]))
    return tuple(metrics)


@dataclass
class Summary:
    trace: str
    scheduler: str
    metric: str
    cells: int
    passed: int
    mean: Optional[float] = None
    median: Optional[float] = None
    ci_low: Optional[float] = None
    ci_high: Optional[float] = None
    paired: Optional[int] = None   # windows where both it and the reference passed
    wins: Optional[int] = None
    ties: Optional[int] = None
    losses: Optional[int] = None
    p_value: Optional[float] = None


FIELDS = ("trace", "scheduler", "metric", "cells", "passed", "mean", "median", "ci_low", "ci_high", "paired",
          "wins", "ties", "losses", "p_value")


def _number(row, column):
    if row is None or row.get("verdict") != "passed":
        return math.nan
    text = row.get(column, "")
    return float(text) if text else math.nan


def bootstrap_interval(values, seed, name):
    """The percentile bootstrap interval of the mean of `values` (at least
    two), from RESAMPLES resamples drawn by numpy's default_rng seeded with
    [seed, CRC-32 of `name`]."""
    from scipy import stats
    rng = np.random.default_rng([seed, zlib.crc32(name.encode("utf-8"))])
    if np.all(values == values[0]):
        return float(values[0]), float(values[0])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        interval = stats.bootstrap((values,), np.mean, confidence_level=CONFIDENCE, n_resamples=RESAMPLES,
                                   method="percentile", random_state=rng).confidence_interval
    return float(interval.low), float(interval.high)


def wilcoxon_p(values, reference):
    """The two-sided Wilcoxon signed-rank p-value of the paired values
    (zero differences dropped); None when no difference is non-zero."""
    from scipy import stats
    if not np.any(values != reference):
        return None
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            return float(stats.wilcoxon(values, reference).pvalue)
        except ValueError:
            return None


def summarize(plan, windows, rows):
    """A Summary per trace, scheduler and main metric, in the plan's order.
    `windows` gives each trace's windows, `rows` each cell's row by (trace,
    scheduler, window)."""
    out = []
    for trace in plan.traces:
        names = windows[trace.name]
        table = {s.name: [rows.get((trace.name, s.name, w)) for w in names] for s in plan.schedulers}
        for metric in main_metrics():
            values = {name: np.array([_number(r, metric.column) for r in cells], dtype=float)
                      for name, cells in table.items()}
            reference = values[plan.reference]
            for scheduler in plan.schedulers:
                x = values[scheduler.name]
                present = x[~np.isnan(x)]
                summary = Summary(trace.name, scheduler.name, metric.column, cells=len(names),
                                  passed=sum(1 for r in table[scheduler.name]
                                             if r is not None and r.get("verdict") == "passed"))
                if len(present):
                    summary.mean = float(np.mean(present))
                    summary.median = float(np.median(present))
                if len(present) >= 2:
                    summary.ci_low, summary.ci_high = bootstrap_interval(
                        present, plan.seed, f"{trace.name}/{scheduler.name}/{metric.column}")
                if scheduler.name != plan.reference:
                    both = ~np.isnan(x) & ~np.isnan(reference)
                    mine, theirs = x[both], reference[both]
                    better = mine > theirs if metric.higher_is_better else mine < theirs
                    worse = mine < theirs if metric.higher_is_better else mine > theirs
                    summary.paired = int(both.sum())
                    summary.wins = int(better.sum())
                    summary.losses = int(worse.sum())
                    summary.ties = summary.paired - summary.wins - summary.losses
                    summary.p_value = wilcoxon_p(mine, theirs)
                out.append(summary)
    return out


def window_values(windows, rows, trace, scheduler, column):
    """The values of `column` over the windows of `trace` that `scheduler`
    passed, in window order."""
    values = [_number(rows.get((trace, scheduler, w)), column) for w in windows[trace]]
    return [v for v in values if not math.isnan(v)]
