"""DIR/index.html: the sweep for a person. Per trace and main metric, a
chart with a row per scheduler: a tick for each window's value (the
distribution over the windows), the mean as a dot and its confidence
interval as a bar; the numbers as a table; and a link to each cell's own
page that was kept. The page holds everything it shows (no file or
address beside it but the cells' pages); a script shows one metric at a
time, chosen from a list."""

import os

from .. import _tessivo
from .statistics import CONFIDENCE, main_metrics, window_values
from .summaries import describe_windows, introduction, readable, record

_CSS = """
body { font: 14px/1.45 system-ui, sans-serif; margin: 1.5em 2em; color: #1d2430; }
h1 { font-size: 1.5em; margin-bottom: .2em; }
h2 { font-size: 1.2em; margin-top: 1.8em; border-bottom: 1px solid #d5dae1; }
.intro { color: #4a5563; max-width: 60em; }
label { font-weight: 600; }
figure { margin: 1em 0; }
figcaption { font-weight: 600; margin-bottom: .3em; }
svg text { font: 12px system-ui, sans-serif; fill: #1d2430; }
svg .tick { stroke: #4477aa; stroke-opacity: .25; }
svg .interval { stroke: #cc3311; stroke-width: 4; stroke-linecap: round; }
svg .mean { fill: #cc3311; }
svg .axis { stroke: #8a94a3; }
table { border-collapse: collapse; margin: .6em 0; }
th, td { padding: .2em .7em; text-align: right; border-bottom: 1px solid #e4e8ee; }
th:first-child, td:first-child { text-align: left; }
td.message { text-align: left; max-width: 40em; }
.failed { color: #aa2211; }
"""

# Shows the charts of the metric chosen in the list, and none of the others.
_SCRIPT = """
(function () {
  var choice = document.getElementById('metric');
  function show() {
    var shown = choice.value;
    document.querySelectorAll('[data-metric]').forEach(function (element) {
      element.hidden = element.getAttribute('data-metric') !== shown;
    });
  }
  choice.addEventListener('change', show);
  show();
  document.body.setAttribute('data-shown', choice.value);
})();
"""

_WIDTH = 760
_LEFT = 150
_RIGHT = 20
_ROW = 26


def _escape(text):
    return _tessivo.xml_escape(str(text))


def _chart(rows):
    """An SVG chart of rows (label, values, mean, low, high)."""
    values = [v for _, vs, _, _, _ in rows for v in vs]
    values += [v for _, _, m, lo, hi in rows for v in (m, lo, hi) if v is not None]
    height = _ROW * len(rows) + 34
    parts = [f'<svg width="{_WIDTH}" height="{height}" '
             f'viewBox="0 0 {_WIDTH} {height}" role="img">']
    if not values:
        parts.append(f'<text x="{_LEFT}" y="20">no window passed</text></svg>')
        return "".join(parts)
    low, high = min(values), max(values)
    if high == low:
        low, high = low - 1, high + 1
    span = _WIDTH - _LEFT - _RIGHT

    def x(value):
        return _LEFT + (value - low) / (high - low) * span

    for k, (label, row_values, mean, ci_low, ci_high) in enumerate(rows):
        middle = 14 + _ROW * k + _ROW / 2
        parts.append(f'<text x="{_LEFT - 10}" y="{middle + 4:.1f}" text-anchor="end">{_escape(label)}</text>')
        for value in row_values:
            parts.append(f'<line class="tick" x1="{x(value):.1f}" x2="{x(value):.1f}" '
                         f'y1="{middle - 8:.1f}" y2="{middle + 8:.1f}"/>')
        if ci_low is not None:
            parts.append(f'<line class="interval" x1="{x(ci_low):.1f}" x2="{x(ci_high):.1f}" '
                         f'y1="{middle:.1f}" y2="{middle:.1f}"/>')
        if mean is not None:
            parts.append(f'<circle class="mean" cx="{x(mean):.1f}" cy="{middle:.1f}" r="4.5"/>')
    axis = 14 + _ROW * len(rows) + 4
    parts.append(f'<line class="axis" x1="{_LEFT}" x2="{_WIDTH - _RIGHT}" y1="{axis}" y2="{axis}"/>')
    parts.append(f'<text x="{_LEFT}" y="{axis + 15}">{_escape(readable(low))}</text>')
    parts.append(f'<text x="{_WIDTH - _RIGHT}" y="{axis + 15}" text-anchor="end">'
                 f'{_escape(readable(high))}</text>')
    parts.append("</svg>")
    return "".join(parts)


def page_path(trace, window, scheduler):
    """A cell's page, relative to DIR ("none" stands for the window of a
    trace that cannot be read)."""
    return os.path.join("pages", trace, window or "none", scheduler + ".html")


def sweep_page(plan, windows, rows, summaries, kept_pages):
    """The page's text. `kept_pages` are the keys (trace, scheduler,
    window) of the cells whose page is in DIR."""
    metrics = main_metrics()
    by_key = {(s.trace, s.scheduler, s.metric): s for s in summaries}
    out = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
           f"<title>Sweep of {_escape(plan.source)}</title>", f"<style>{_CSS}</style></head><body>",
           f"<h1>Sweep of {_escape(plan.source)}</h1>", f'<p class="intro">{_escape(introduction(plan))}</p>',
           '<p><label for="metric">Metric </label><select id="metric">']
    for metric in metrics:
        out.append(f'<option value="{_escape(metric.column)}">{_escape(metric.heading)}</option>')
    out.append("</select></p>")
    for trace in plan.traces:
        out.append(f"<section><h2>{_escape(trace.name)}: {_escape(describe_windows(plan, windows, trace))}</h2>")
        for metric in metrics:
            chart_rows = []
            for scheduler in plan.schedulers:
                s = by_key.get((trace.name, scheduler.name, metric.column))
                values = window_values(windows, rows, trace.name, scheduler.name, metric.column)
                chart_rows.append((scheduler.name, values, s.mean if s else None, s.ci_low if s else None,
                                   s.ci_high if s else None))
            out.append(f'<figure data-metric="{_escape(metric.column)}"><figcaption>{_escape(metric.heading)}'
                       "</figcaption>" + _chart(chart_rows))
            out.append("<table><tr><th>scheduler</th><th>passed</th><th>mean</th><th>median</th>"
                       f"<th>{round(100 * CONFIDENCE)}% interval</th>"
                       f"<th>vs {_escape(plan.reference)}: wins/ties/losses</th><th>p</th></tr>")
            for scheduler in plan.schedulers:
                s = by_key.get((trace.name, scheduler.name, metric.column))
                if s is None:
                    continue
                interval = "" if s.ci_low is None else f"{readable(s.ci_low)} to {readable(s.ci_high)}"
                p = "" if s.p_value is None else readable(s.p_value)
                out.append(f"<tr><td>{_escape(scheduler.name)}</td><td>{s.passed} of {s.cells}</td>"
                           f"<td>{readable(s.mean)}</td><td>{readable(s.median)}</td><td>{interval}</td>"
                           f"<td>{record(s)}</td><td>{p}</td></tr>")
            out.append("</table></figure>")
        out.append("</section>")
    out.append(_cells_with_pages(plan, windows, rows, kept_pages))
    out.append(f"<script>{_SCRIPT}</script></body></html>")
    return "\n".join(out) + "\n"


def _cells_with_pages(plan, windows, rows, kept_pages):
    """The cells that did not pass, and every cell whose page was kept,
    with a link to the page."""
    failed, pages = [], []
    for trace in plan.traces:
        for window in windows[trace.name]:
            for scheduler in plan.schedulers:
                key = (trace.name, scheduler.name, window)
                row = rows.get(key)
                link = ""
                if key in kept_pages:
                    link = f'<a href="{_escape(page_path(trace.name, window, scheduler.name))}">page</a>'
                    pages.append((key, link))
                if row is not None and row.get("verdict") != "passed":
                    failed.append((key, row, link))
    out = ["<section><h2>Cells that did not pass</h2>"]
    if not failed:
        out.append("<p>Every cell passed.</p>")
    else:
        out.append("<table><tr><th>trace</th><th>window</th><th>scheduler</th><th>verdict</th>"
                   "<th>message</th><th></th></tr>")
        for (trace, scheduler, window), row, link in failed:
            out.append(f'<tr class="failed"><td>{_escape(trace)}</td><td>{_escape(window)}</td>'
                       f"<td>{_escape(scheduler)}</td><td>{_escape(row.get('verdict', ''))}</td>"
                       f'<td class="message">{_escape(row.get("message", ""))}</td><td>{link}</td></tr>')
        out.append("</table>")
    if len(pages) > len([f for f in failed if f[2]]):
        out.append(f"<details><summary>Every page kept ({len(pages)})</summary><ul>")
        for (trace, scheduler, window), link in pages:
            out.append(f"<li>{_escape(trace)} {_escape(window)} {_escape(scheduler)}: {link}</li>")
        out.append("</ul></details>")
    out.append("</section>")
    return "\n".join(out)
