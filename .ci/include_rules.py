#!/usr/bin/env python3
"""Checks that the folders of the source tree include one another only one way.

Each folder of src/ (and python/bindings) may include its own files and those
of the folders RULES allows it; an #include "folder/..." of any other folder
of the tree is an error. What a file includes reaches further, through the
headers it includes: a header of an allowed folder that includes a header of
a folder this one may not include is an error too ("reaches ... through"),
since the file then sees, and may use, what it was not to know. The rules are
the layers of HACKING.md, written once here: a new folder must be added (the
check fails on a folder it does not know).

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
    "compare": {"audit", "io", "memory", "schedule", "task_file"},
    # Batsim's files: its jobs.csv (read and checked into an audit) and its
    # JSON workloads (read into a task file).
    "batsim": {"audit", "io", "memory", "schedule", "task_file"},
    # A schedule written as an SWF log, checked into an audit.
    "swf_log": {"audit", "io", "memory", "schedule", "task_file"},
    # Windows cut from an SWF trace, each a trace of its own.
    "window": {"io", "memory", "task_file"},
    # The formats of the input files, each recognised by its content.
    "formats": {"audit", "batsim", "io", "memory", "schedule", "swf_log", "task_file"},
    # The outputs: text, the chart model, times, the documents.
    "text_output": {"audit", "compare", "io", "memory", "schedule", "task_file"},
    "time": set(),
    "chart": {"audit", "io", "memory", "schedule", "task_file"},
    "pages": {"audit", "chart", "compare", "io", "memory", "schedule", "task_file", "text_output", "time"},
    # The run layer, over all of it; the commands over the run layer.
    "run": {"audit", "baseline", "batsim", "chart", "formats", "compare", "io", "memory", "pages",
            "schedule", "task_file", "text_output", "time"},
    "cli": {"audit", "baseline", "chart", "compare", "io", "memory", "occupancy", "run",
            "schedule", "task_file", "text_output"},
    # The Python module asks the run for its outputs: it includes none of
    # their makers (text_output, chart, time, pages).
    "bindings": {"audit", "baseline", "compare", "io", "memory", "run", "schedule", "task_file", "window"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folders(root):
    """(name, path) of every folder whose includes are checked."""
    src = os.path.join(root, "src")
    for name in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, name)):
            yield name, os.path.join(src, name)
    bindings = os.path.join(root, "python", "bindings")
    if os.path.isdir(bindings):
        yield "bindings", bindings


class Tree:
    """The tree's files and what each includes, read once."""

    def __init__(self, root):
        self.root = root
        self.folder_of = {}  # a file's path: its folder's name
        for name, path in folders(root):
            for folder, _, files in os.walk(path):
                for file in files:
                    if file.endswith((".h", ".cpp")):
                        self.folder_of[os.path.normpath(os.path.join(folder, file))] = name
        self._includes = {}
        self._reached = {}

    def includes(self, path):
        """(line number, the included name, its file in the tree or None)."""
        if path not in self._includes:
            found = []
            with open(path, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if match:
                        found.append((number, match.group(1), self.file_of(path, match.group(1))))
            self._includes[path] = found
        return self._includes[path]

    def file_of(self, including, name):
        """The tree's file an #include "name" in `including` reads: beside it
        (the bindings' own headers), else under src/."""
        for base in (os.path.dirname(including), os.path.join(self.root, "src")):
            candidate = os.path.normpath(os.path.join(base, name))
            if candidate in self.folder_of:
                return candidate
        return None

    def reached(self, header):
        """Every file of the tree that including `header` reads, itself
        first, each with the header that included it."""
        if header not in self._reached:
            order, seen, stack = [], {header: None}, [header]
            while stack:
                current = stack.pop()
                order.append((current, seen[current]))
                for _, _, included in self.includes(current):
                    if included is not None and included not in seen:
                        seen[included] = current
                        stack.append(included)
            self._reached[header] = order
        return self._reached[header]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tree = Tree(root)
    problems = []
    for name, path in folders(root):
        if name not in RULES:
            problems.append(f"{os.path.relpath(path, root)}: a folder the include rules do not know: "
                            "add it to RULES in .ci/include_rules.py")
    for file_path in sorted(tree.folder_of):
        name = tree.folder_of[file_path]
        if name not in RULES:
            continue
        allowed = RULES[name] | {name}
        for number, included_name, included in tree.includes(file_path):
            if included is None:
                continue
            where = f"{os.path.relpath(file_path, root)}:{number}"
            folder = tree.folder_of[included]
            if folder not in allowed:
                problems.append(f"{where}: {name} must not include {folder}")
                continue
            for reached, through in tree.reached(included)[1:]:
                reached_folder = tree.folder_of[reached]
                if reached_folder not in allowed:
                    problems.append(f"{where}: {name} reaches {reached_folder} through "
                                    f"{os.path.relpath(through, root)}, which includes "
                                    f"{os.path.relpath(reached, root)}")
                    break
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
