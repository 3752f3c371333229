/* The comparison page's script: the Gantt chart chooser and the legend.
 * tessivo_core embeds this file at build time without this opening comment
 * (embed_page_assets.cmake with NAME=comparison), and comparison_page()
 * (src/pages/comparison_page.cpp) writes it at the end of the page. The
 * page's Content-Security-Policy allows inline script and style only.
 *
 * The page is drawn whole by the C++ side; the elements it writes, which
 * the script and the tests find (k is a schedule's place, from 0, in the
 * order the schedules were given):
 *   table#comparison-table tr[data-schedule=k]  a row per schedule; a best
 *                                               value is td.best > strong
 *   #messages li[data-schedule=k]    the message of a schedule that has one
 *   ul.legend li[data-schedule=k]    the legend (li.no-data: an audit that
 *                                    ended in an error, which has no curves)
 *   svg.plot.utilization, svg.plot.queue, svg.plot.cdf.wait,
 *   svg.plot.cdf.slowdown            path[data-schedule=k], one per schedule
 *                                    with data
 *   svg.plot.differences             path[data-schedule=k] for k >= 1: its
 *                                    start-time differences against schedule 0
 *   select#gantt-choice              an option per schedule, value k
 *   div.gantt[data-schedule=k]       each schedule's Gantt chart (an
 *                                    svg.gantt-chart of rect.task or
 *                                    rect.cell, and g.violation), all but the
 *                                    chosen one hidden
 *   svg.gantt-chart data-t0 data-p0 data-sx data-sy
 *                                    its viewBox in drawing units: x = (time
 *                                    - t0) * sx, y = (processor - p0) * sy
 *                                    (page_scale(), chart/chart_scale.cpp)
 *   svg.gantt-chart data-unix-start data-zone
 *                                    where the trace's header gives its
 *                                    UnixStartTime: it, and the zone of the
 *                                    times (as the single page's chart-data
 *                                    unixStart and zone, page.js)
 *   .gantt-view                      in the line above each chart: the time
 *                                    span and the processors on view, as
 *                                    dates or durations (time_axis.js, which
 *                                    the page's <script> holds before this)
 *   #time-note                       what the times are (TraceTime::note());
 *                                    rewritten when the browser does not
 *                                    know the zone and shows UTC
 *
 * What the script does: choosing in #gantt-choice shows that schedule's
 * div.gantt and hides the others; a click on a legend entry hides or shows
 * that schedule's curves in every plot (li.off while hidden); the wheel
 * zooms a chart in time about the pointer (Shift+wheel: in processors), a
 * double click shows it whole again, and .gantt-view follows. Once it ran,
 * it sets data-ready="1" on <body>.
 */

(function () {
  'use strict';
  const choice = document.getElementById('gantt-choice');
  function showGantt() {
    for (const chart of document.querySelectorAll('div.gantt')) {
      chart.hidden = chart.dataset.schedule !== choice.value;
    }
  }
  choice.addEventListener('change', showGantt);
  showGantt();

  for (const entry of document.querySelectorAll('.legend li[data-schedule]')) {
    if (entry.classList.contains('no-data')) continue;
    entry.addEventListener('click', function () {
      const off = entry.classList.toggle('off');
      const selector = 'svg.plot [data-schedule="' + entry.dataset.schedule + '"]';
      for (const curve of document.querySelectorAll(selector)) {
        curve.classList.toggle('hidden', off);
      }
    });
  }
  for (const chart of document.querySelectorAll('svg.gantt-chart')) {
    const whole = chart.getAttribute('viewBox');
    const view = chart.parentNode.querySelector('.gantt-view');
    const units = chart.dataset;
    // Dates or durations, as the trace's header has it (time_axis.js).
    const clock = TessivoTime.clock(
      units.unixStart === undefined ? undefined : Number(units.unixStart), units.zone);
    const note = document.getElementById('time-note');
    if (clock.fellBack && note) note.textContent = TessivoTime.note(clock);
    function show(box) {
      chart.setAttribute('viewBox', box.join(' '));
      const t0 = Number(units.t0) + box[0] / units.sx;
      const p0 = Number(units.p0) + box[1] / units.sy;
      view.textContent = 'time ' + TessivoTime.span(clock, t0, t0 + box[2] / units.sx) +
        ', processors ' + Math.floor(p0) + ' to ' + Math.ceil(p0 + box[3] / units.sy - 1);
    }
    chart.addEventListener('wheel', function (event) {
      event.preventDefault();
      const delta = event.deltaY || event.deltaX;  // Shift+wheel may come as deltaX
      if (!delta) return;
      const factor = delta > 0 ? 1.25 : 0.8;
      const b = chart.viewBox.baseVal, r = chart.getBoundingClientRect();
      if (event.shiftKey) {
        const f = (event.clientY - r.top) / r.height;
        show([b.x, b.y + f * b.height * (1 - factor), b.width, b.height * factor]);
      } else {
        const f = (event.clientX - r.left) / r.width;
        show([b.x + f * b.width * (1 - factor), b.y, b.width * factor, b.height]);
      }
    }, { passive: false });
    chart.addEventListener('dblclick', function () {
      show(whole.split(' ').map(Number));
    });
  }
  document.body.dataset.ready = '1';
})();
