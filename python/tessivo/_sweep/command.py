"""tessivo-sweep, the command: a plan's sweep into a folder."""

import argparse
import os
import signal
import sys

USAGE = "tessivo-sweep PLAN -o DIR [--windows-only] [--pages] [--dask ADDRESS] [--processes N] [--no-progress]"

DESCRIPTION = """\
Runs every trace x every window x every scheduler of PLAN (a TOML file)
and writes into DIR: cells.csv (a row per cell, added as each finishes),
manifest.json, summary.csv, summary.md, summary.tex and index.html. Run
again into the same DIR, it runs only the cells whose row is missing or
whose inputs changed. See man tessivo-sweep."""

EPILOG = """\
exit status: 0 every cell passed, 1 a cell did not pass (its row says
why), 2 the plan or the command line is refused (nothing ran), 130 or
143 stopped by Ctrl-C or SIGTERM (every cell that finished has its row)."""


def _parser():
    parser = argparse.ArgumentParser(prog="tessivo-sweep", usage=USAGE, description=DESCRIPTION, epilog=EPILOG,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("plan", metavar="PLAN", help="the plan, a TOML file")
    parser.add_argument("-o", "--output", metavar="DIR", required=True, help="the folder of the results")
    parser.add_argument("--windows-only", action="store_true",
                        help="write each window as DIR/windows/TRACE/WINDOW.swf, and run no cell")
    parser.add_argument("--pages", action="store_true",
                        help="keep every cell's page (a cell that fails a check keeps its page in any case)")
    parser.add_argument("--dask", metavar="ADDRESS",
                        help="run the cells on the Dask scheduler at ADDRESS (or the file its --scheduler-file wrote)")
    parser.add_argument("--processes", metavar="N", type=int, help="local processes (default: one per core)")
    parser.add_argument("--no-progress", action="store_true", help="show no progress bar")
    from .. import _tessivo
    parser.add_argument("--version", action="version", version=f"tessivo-sweep {_tessivo.VERSION}")
    return parser


class _Terminated(Exception):
    """SIGTERM, stopping the sweep as Ctrl-C does."""


def _terminated(signum, frame):
    raise _Terminated()


def main(argv=None):
    arguments = _parser().parse_args(argv)
    if arguments.processes is not None and arguments.processes < 1:
        print("tessivo-sweep: --processes needs at least 1", file=sys.stderr)
        return 2
    from .plan import PlanError
    from .run import sweep
    signal.signal(signal.SIGTERM, _terminated)
    try:
        result = sweep(arguments.plan, arguments.output, windows_only=arguments.windows_only,
                       pages=arguments.pages, client=arguments.dask, processes=arguments.processes,
                       progress=False if arguments.no_progress else None)
    except PlanError as failure:
        print(f"tessivo-sweep: {failure}", file=sys.stderr)
        return 2
    except (KeyboardInterrupt, _Terminated) as stop:
        print(f"tessivo-sweep: stopped; every cell that finished has its row in "
              f"{os.path.join(arguments.output, 'cells.csv')}: run it again to finish", file=sys.stderr)
        return 143 if isinstance(stop, _Terminated) else 130
    except OSError as failure:  # once the cells began
        where = f"{failure.filename}: " if failure.filename else ""
        print(f"tessivo-sweep: {where}{failure.strerror or failure}", file=sys.stderr)
        return 1
    if arguments.windows_only:
        for trace, why in result.problems:
            print(f"tessivo-sweep: {trace}: {why}", file=sys.stderr)
        print(f"windows written in {os.path.join(result.directory, 'windows')}")
        return 1 if result.problems else 0
    print(f"{result.cells_run + result.cells_kept} cells: {result.cells_run} run, {result.cells_kept} kept "
          f"from before; {result.failed} did not pass. Results in {result.directory}")
    return 0 if result.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
