"""The README's Python analysis runs as written on KTH-SP2 (skipped when the
real traces are absent)."""

import os
import re
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR, TRACES_DIR

TRACE = os.path.join(TRACES_DIR, "KTH-SP2-log.swf.gz")


@pytest.mark.skipif(not os.path.exists(TRACE), reason="the real traces are absent")
def test_the_python_analysis_runs(tmp_path):
    with open(os.path.join(SOURCE_DIR, "README.md")) as file:
        readme = file.read()
    code = re.search(r"<!-- python analysis example -->\n```python\n(.*?)```", readme, re.S).group(1)
    os.symlink(TRACE, tmp_path / "KTH-SP2-log.swf.gz")
    done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("passed ")
    assert "mean_bounded_slowdown" in done.stdout and "Empty DataFrame" in done.stdout
