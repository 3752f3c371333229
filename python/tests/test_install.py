"""pip installs the package from the source tree into a fresh virtual
environment, offline (Debian's setuptools, pybind11 and numpy through
--system-site-packages), and it imports and checks from outside the tree."""

import os
import shutil
import subprocess
import sys
import textwrap

from conftest import FOUR_TASKS, SOURCE_DIR


def test_pip_install_into_a_fresh_venv(tmp_path):
    # A copy of the tree without its build folders, so that the build pip
    # makes in place leaves the working tree as it was.
    source = tmp_path / "source"
    shutil.copytree(SOURCE_DIR, source, ignore=shutil.ignore_patterns(
        ".git", "build", "build-*", "*.egg-info", "__pycache__"))
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = str(venv / "bin" / "python")
    subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--quiet", str(source)],
                   check=True, env={**os.environ, "PIP_NO_INDEX": "1"})

    outside = tmp_path / "elsewhere"
    outside.mkdir()
    (outside / "trace.swf").write_text(FOUR_TASKS)
    script = textwrap.dedent("""
        import tessivo
        print(tessivo.__file__)
        trace = tessivo.Trace("trace.swf")
        result = trace.check([(1, 0, 10, [1, 2]), (2, 10, 30, [1]), (4, 100, 150, [3, 4])])
        print(result.verdict, trace.processors, trace.task_count)
    """)
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run([python, "-c", script], cwd=outside, env=environment, check=True,
                         capture_output=True, text=True)
    location, outcome = run.stdout.splitlines()
    assert location.startswith(str(venv))
    assert outcome == "passed 4 4"

    # tessivo-sweep comes with it, and its manual page.
    (outside / "plan.toml").write_text('[traces]\nfour = "trace.swf"\n[schedulers]\nfcfs = { policy = "fcfs" }\n')
    sweep = subprocess.run([str(venv / "bin" / "tessivo-sweep"), "plan.toml", "-o", "results"], cwd=outside,
                           env=environment, capture_output=True, text=True)
    assert sweep.returncode == 0, sweep.stderr
    assert "fcfs,whole,4,passed," in (outside / "results" / "cells.csv").read_text()
    assert (venv / "share" / "man" / "man1" / "tessivo-sweep.1").is_file()
