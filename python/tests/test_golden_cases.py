"""The golden table of tests/golden_test.cpp, read from its source: every
case with a trace and a schedule file gives, through the package, the JSON
tessivo-report writes; checked from its path, and from rows where its
schedule can be written as rows (numbers alone on each line read)."""

import os
import re

import pytest

import tessivo
from conftest import SOURCE_DIR, report_outputs, rows_of_text


class CppString(str):
    """A str with the two std::string members the table's expressions use."""

    def substr(self, begin, count):
        return CppString(self[begin:begin + count])

    def size(self):
        return len(self)


def literal_value(expression, names):
    """A C++ expression of string literals and the table's helpers, read as
    Python reads it (adjacent literals concatenate, escapes agree); None
    when it is not one of those."""
    try:
        value = eval("(" + expression + ")", {"__builtins__": {}}, names)  # noqa: S307: the tree's own test source
    except Exception:
        return None
    return CppString(value) if isinstance(value, str) else None


def top_level_items(text, separator, opening, closing):
    """Splits `text` at `separator` outside string literals, comments and
    brackets."""
    items, depth, start, k = [], 0, 0, 0
    while k < len(text):
        c = text[k]
        if c == '"':
            k += 1
            while text[k] != '"':
                k += 2 if text[k] == "\\" else 1
        elif text.startswith("//", k):
            end = text.index("\n", k)
            text = text[:k] + " " * (end - k) + text[end:]
            continue
        elif c in opening:
            depth += 1
        elif c in closing:
            depth -= 1
        elif c == separator and depth == 0:
            items.append(text[start:k])
            start = k + 1
        k += 1
    items.append(text[start:])
    return [item.strip() for item in items if item.strip()]


def golden_cases():
    source_dir = os.path.join(SOURCE_DIR, "tests")
    with open(os.path.join(source_dir, "four_tasks.h")) as file:
        four = file.read()
    with open(os.path.join(source_dir, "golden_test.cpp")) as file:
        golden = file.read()
    names = {}
    for name in ("kFourTaskTrace", "kFourTaskSchedule"):
        names[name] = literal_value(re.search(name + r" =\s*(.*?);\n", four, re.S).group(1), names)
    names["kTrace"], names["kFeasible"] = names["kFourTaskTrace"], names["kFourTaskSchedule"]
    names["header_trace"] = lambda keys: CppString(keys + "1 0 0 10 1\n")
    names["bytes"] = lambda text: CppString(text)
    cases = []
    for table in ("kCases", "kHostileCases"):
        body = re.search(r"const GoldenCase " + table + r"\[\] = \{(.*?)\n\};", golden, re.S).group(1)
        for entry in top_level_items(body, ",", "{(", "})"):
            fields = top_level_items(entry.strip()[1:-1], ",", "{(", "})")
            name = literal_value(fields[0], names)
            trace, schedule = literal_value(fields[1], names), literal_value(fields[2], names)
            # Cases with a command line of their own name no two files.
            if name and trace is not None and schedule is not None and len(fields) <= 5:
                cases.append(pytest.param(trace, schedule, id=name))
    return cases


CASES = golden_cases()


def test_the_table_was_read():
    read = {case.id for case in CASES}
    assert {"feasible", "overlap", "field_out_of_range", "schedule_id_beyond_32_bits",
            "incomplete_worked_example", "missing_both"} <= read


@pytest.mark.parametrize("trace_text,schedule_text", CASES)
def test_golden_case(tmp_path, monkeypatch, trace_text, schedule_text):
    monkeypatch.chdir(tmp_path)  # messages name the files as the golden table does
    # Each character of the table's literals is one byte.
    with open("trace.swf", "w", newline="", encoding="latin-1") as file:
        file.write(trace_text)
    with open("schedule.txt", "w", newline="", encoding="latin-1") as file:
        file.write(schedule_text)
    for options in ([], ["--all"]):
        expected = report_outputs("trace.swf", "schedule.txt", *options, folder=tmp_path)["json"].decode()
        try:
            trace = tessivo.Trace("trace.swf")
        except tessivo.TraceError as error:
            assert f'"message": "{error}"' in expected
            assert '"verdict": "error"' in expected
            continue
        all_ = bool(options)
        assert trace.check("schedule.txt", all=all_).to_json() == expected
        rows = rows_of_text(schedule_text, trace.task_count)
        if rows is not None:
            assert trace.check(rows, all=all_).to_json() == expected
