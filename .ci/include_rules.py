#!/usr/bin/env python3
"""Checks that the folders of the source tree include one another only one way.

Each folder of src/ (and python/bindings) may include its own files and those
of the folders RULES allows it; an #include "folder/..." of any other folder
of the tree is an error. The rules are the layers of HACKING.md, written once
here: a new folder must be added (the check fails on a folder it does not
know).

    .ci/include_rules.py [ROOT]

Exits 0 when every include is allowed, 1 with a line per forbidden include.
"""

import os
import re
import sys

# folder: the folders it may include, besides itself.
RULES = {
    # The base: reading and writing files, memory.
    "io": set(),
    "memory": set(),
    # The checker.
    "occupancy": {"memory"},
    "task_file": {"io", "memory"},
    "schedule": {"io", "memory", "occupancy", "task_file"},
    # Checking without printing, and the baselines.
    "audit": {"io", "memory", "occupancy", "schedule", "task_file"},
    "baseline": {"io", "memory", "task_file"},
    "compare": {"audit", "io", "schedule", "task_file"},
    # Batsim's files: its jobs.csv (read and checked into an audit) and its
    # JSON workloads (read into a task file).
    "batsim": {"audit", "io", "schedule", "task_file"},
    # A schedule written as an SWF log, checked into an audit.
    "swf_log": {"audit", "io", "schedule", "task_file"},
    # The formats of the input files, each recognised by its content.
    "formats": {"audit", "batsim", "io", "schedule", "swf_log", "task_file"},
    # The outputs: text, the chart model, times, the documents.
    "text_output": {"audit", "compare", "io", "schedule", "task_file"},
    "time": set(),
    "chart": {"audit", "io", "schedule", "task_file"},
    "pages": {"audit", "chart", "compare", "io", "schedule", "task_file", "text_output", "time"},
    # The run layer, over all of it; the commands over the run layer.
    "run": {"audit", "baseline", "batsim", "chart", "formats", "compare", "io", "memory", "pages",
            "schedule", "task_file", "text_output", "time"},
    "cli": {"audit", "baseline", "chart", "compare", "io", "memory", "occupancy", "run",
            "schedule", "task_file", "text_output"},
    # The Python module asks the run for its outputs: it includes none of
    # their makers (text_output, chart, time, pages).
    "bindings": {"audit", "baseline", "compare", "io", "memory", "run", "schedule", "task_file"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')


def folders(root):
    """(name, path) of every folder whose includes are checked."""
    src = os.path.join(root, "src")
    for name in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, name)):
            yield name, os.path.join(src, name)
    bindings = os.path.join(root, "python", "bindings")
    if os.path.isdir(bindings):
        yield "bindings", bindings


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    known = {name for name, _ in folders(root)}
    problems = []
    for name, path in folders(root):
        if name not in RULES:
            problems.append(f"{os.path.relpath(path, root)}: a folder the include rules do not know: "
                            "add it to RULES in .ci/include_rules.py")
            continue
        for folder, _, files in os.walk(path):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                file_path = os.path.join(folder, file)
                with open(file_path, encoding="utf-8") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        if included == name or included not in known or included in RULES[name]:
                            continue
                        problems.append(f"{os.path.relpath(file_path, root)}:{number}: {name} "
                                        f"must not include {included}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
