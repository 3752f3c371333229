"""Sweeps: every trace x every scheduler x every window of a plan, run on
local processes or a Dask cluster (tessivo-sweep, tessivo.sweep)."""

from .plan import PlanError
from .run import SweepResult, sweep

__all__ = ["PlanError", "SweepResult", "sweep"]
