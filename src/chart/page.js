/* The page's script: zoom, pan, tooltips, axes, the heat map and the list of
 * violations. tessivo_core embeds this file at build time without this
 * opening comment (embed_page_assets.cmake), and html_page() writes it at the
 * end of the page, after the chart's data. The page's Content-Security-Policy
 * allows inline script and style only: nothing can be loaded.
 *
 * What the C++ side writes for the script (src/chart/html_page.cpp unless
 * another file is named):
 *
 * <script id="chart-data" type="application/json">, by chart_json(): one
 * JSON object, every "<" in it written \u003c so that no text ends the block.
 * Times are the schedule's seconds. The script's view {x, y, w, h} counts
 * time from t0 and processor rows from p0, in the same units.
 *   t0      integer  the first time of the chart: the --from of the window,
 *                    else the earliest time drawn (chart_frame(),
 *                    chart_drawing.cpp)
 *   span    integer  the chart's time span, at least 1: times t0 to t0 + span
 *   p0      integer  the first processor of the chart
 *   rows    integer  the processors of the chart, one row each: p0 to
 *                    p0 + rows - 1
 *   sx      number   #gantt's drawing units per second: 1, or 1e-k when span
 *                    is over 10^7 (drawing_shift(), page_scale())
 *   sy      number   #gantt's drawing units per row: 1, or 1e-k when rows is
 *                    over 10^7
 * and, when the trace's header gives its UnixStartTime (TraceClock,
 * task_file/header.h; TraceTime, time_ticks.h),
 *   unixStart integer  the Unix time (seconds since 1970-01-01 UTC) of the
 *                      trace's time 0, from 1 on
 *   zone      string   the time zone to show times in: the trace's
 *                      TimeZoneString where this system knows the zone
 *                      (its TZif file), else "UTC"
 * Without them, times read as durations from 0. The axis labels, the
 * tooltips' times and #view come from time_axis.js (TessivoTime), which the
 * page's <script> holds before this script.
 * and, when the chart is drawn task by task,
 *   tasks   object   one entry per task drawn, by its id as a decimal
 *                    string (the data-task of its rectangles):
 *                    [ready, start, finish, width, processors], four integers
 *                    (times in seconds from 0, not from t0; width in
 *                    processors) and the processors drawn as text such as
 *                    "1-3 5" (append_interval_set(), interval_set.cpp)
 * or, when it is a heat map (past ChartBuilder::kMaxRectangles rectangles),
 *   heat    object   the busy fraction of groups of processors over buckets
 *                    of time (HeatMap, chart.h):
 *     x0        integer  the start of the first bucket, from t0
 *     width     integer  the length of a bucket, in seconds
 *     groups    integer  the rows of cells: groups of processors from p0
 *     buckets   integer  the columns of cells: buckets of time from x0
 *     groupSize integer  processors in a group (the last group may hold
 *                        fewer)
 *     cells     string   base64 of groups x buckets bytes, group after
 *                        group, bucket after bucket: a cell's busy fraction
 *                        (0 to 1) times 255, rounded
 *
 * The elements the script finds by id, all written by html_page(): #plot
 * (the chart's box: wheel, drag, keys), #gantt (the chart's SVG, its
 * viewBox in drawing units: x = (time - t0) * sx, y = (processor - p0) * sy),
 * #heat (a canvas for the heat map), #band (the zoom box), #tooltip, #x-axis
 * and #y-axis (empty SVGs the script labels), #view (the text of the view),
 * #reset (a button), #time-note (what the times are, TraceTime::note(); the
 * script rewrites it when the browser does not know the zone and shows UTC).
 *
 * The attributes it reads:
 *   <rect class="task" data-task="ID"> in #gantt, one per run of consecutive
 *     processors of a task drawn (append_task_rects(), chart_drawing.cpp):
 *     hovering one shows tasks[ID].
 *   <li data-x0 data-x1 data-y0 data-y1> in #violation-list, for each
 *     violation listed but those of a field that could not be read
 *     (violation_list()): integers, the box a click zooms to, times x0 to x1
 *     from t0 and rows y0 to y1 - 1 from p0.
 *
 * The script sets data-ready="1" on <body> once it ran, and
 * data-drawn="GROUPSxBUCKETS" on #heat when it drew the heat map; the
 * browser test (tests/browser_test.cpp) reads both.
 */

(function () {
  'use strict';
  const data = JSON.parse(document.getElementById('chart-data').textContent);
  // Dates or durations, as the trace's header has it (time_axis.js).
  const clock = TessivoTime.clock(data.unixStart, data.zone);
  if (clock.fellBack) document.getElementById('time-note').textContent = TessivoTime.note(clock);
  const svg = document.getElementById('gantt');
  const plot = document.getElementById('plot');
  const canvas = document.getElementById('heat');
  const band = document.getElementById('band');
  const tip = document.getElementById('tooltip');
  const full = { x: 0, y: 0, w: data.span, h: data.rows };
  let view = Object.assign({}, full);

  // The heat map, one pixel a cell, drawn scaled into the canvas.
  let cells = null;
  if (data.heat && data.heat.buckets > 0 && data.heat.groups > 0) {
    const bytes = atob(data.heat.cells);
    cells = document.createElement('canvas');
    cells.width = data.heat.buckets;
    cells.height = data.heat.groups;
    const image = cells.getContext('2d').createImageData(cells.width, cells.height);
    for (let k = 0; k < bytes.length; k++) {
      const f = bytes.charCodeAt(k) / 255;
      image.data[4 * k] = Math.round(255 - f * (255 - 31));
      image.data[4 * k + 1] = Math.round(255 - f * (255 - 78));
      image.data[4 * k + 2] = Math.round(255 - f * (255 - 154));
      image.data[4 * k + 3] = 255;
    }
    cells.getContext('2d').putImageData(image, 0, 0);
  }
  function drawHeat() {
    if (!cells) return;
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(plot.clientWidth * ratio));
    canvas.height = Math.max(1, Math.round(plot.clientHeight * ratio));
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.clearRect(0, 0, canvas.width, canvas.height);
    const h = data.heat;
    const sx = (view.x - h.x0) / h.width, sw = view.w / h.width;
    const sy = view.y / h.groupSize, sh = view.h / h.groupSize;
    // Only the part of the source inside the image is drawn, mapped to where
    // it belongs on the canvas.
    const cx0 = Math.max(sx, 0), cx1 = Math.min(sx + sw, cells.width);
    const cy0 = Math.max(sy, 0), cy1 = Math.min(sy + sh, cells.height);
    if (cx1 > cx0 && cy1 > cy0) {
      context.drawImage(cells, cx0, cy0, cx1 - cx0, cy1 - cy0,
                        (cx0 - sx) / sw * canvas.width, (cy0 - sy) / sh * canvas.height,
                        (cx1 - cx0) / sw * canvas.width, (cy1 - cy0) / sh * canvas.height);
    }
    canvas.dataset.drawn = cells.height + 'x' + cells.width;
  }

  // Round tick values for [low, high].
  function ticks(low, high, count, whole) {
    const span = high - low;
    if (!(span > 0)) return [low];
    const rough = whole ? Math.max(span / count, 1) : span / count;
    const power = Math.pow(10, Math.floor(Math.log10(rough)));
    let step = power;
    for (const factor of [1, 2, 5, 10]) { step = factor * power; if (step >= rough) break; }
    const values = [];
    for (let v = Math.ceil(low / step) * step; v <= high; v += step) values.push(v);
    return values;
  }
  const NS = svg.namespaceURI;
  function axis(element, horizontal) {
    while (element.firstChild) element.removeChild(element.firstChild);
    const box = element.getBoundingClientRect();
    const low = horizontal ? view.x + data.t0 : view.y + data.p0;
    const size = horizontal ? view.w : view.h;
    // Times as dates or durations, a tick's context (the date below times of
    // day) on a second line (time_axis.js); processors are whole numbers,
    // labelled at the middle of their rows.
    const count = Math.max(2, Math.min(8, Math.floor(box.width / 110)));
    const times = horizontal ? TessivoTime.ticks(clock, low, low + size, count, false) : [];
    const values = horizontal ? times.map(tick => tick.time)
                              : ticks(Math.ceil(low - 0.5), low + size - 0.5, 10, true);
    for (const [k, v] of values.entries()) {
      const offset = horizontal ? v - low : v - low + 0.5;
      const at = offset / size * (horizontal ? box.width : box.height);
      const text = document.createElementNS(NS, 'text');
      text.textContent = horizontal ? times[k].label : String(Math.round(v * 100) / 100);
      let context = null;
      if (horizontal) {
        text.setAttribute('x', at); text.setAttribute('y', 12);
        text.setAttribute('text-anchor',
                          at < 20 ? 'start' : at > box.width - 20 ? 'end' : 'middle');
        if (times[k].context) {
          context = text.cloneNode(false);
          context.setAttribute('y', 25);
          context.setAttribute('class', 'context');
          context.textContent = times[k].context;
        }
      } else {
        text.setAttribute('x', box.width - 6); text.setAttribute('y', at + 4);
        text.setAttribute('text-anchor', 'end');
      }
      element.appendChild(text);
      if (context) element.appendChild(context);
    }
  }

  function apply() {
    // The view is in the data's units; the drawing's are data.sx and data.sy
    // of them.
    svg.setAttribute('viewBox', view.x * data.sx + ' ' + view.y * data.sy + ' ' +
                     view.w * data.sx + ' ' + view.h * data.sy);
    drawHeat();
    axis(document.getElementById('x-axis'), true);
    axis(document.getElementById('y-axis'), false);
    document.getElementById('view').textContent =
      'time ' + TessivoTime.span(clock, view.x + data.t0, view.x + view.w + data.t0) +
      ', processors ' + Math.floor(view.y + data.p0) + ' to ' +
      Math.ceil(view.y + view.h + data.p0 - 1);
  }

  function at(event) {
    const r = plot.getBoundingClientRect();
    const fx = (event.clientX - r.left) / r.width, fy = (event.clientY - r.top) / r.height;
    return { fx: fx, fy: fy, x: view.x + fx * view.w, y: view.y + fy * view.h,
             px: event.clientX - r.left, py: event.clientY - r.top };
  }
  function zoomTo(box) {
    view = { x: box.x, y: box.y, w: Math.max(box.w, 1e-6), h: Math.max(box.h, 1e-3) };
    apply();
  }

  plot.addEventListener('wheel', function (event) {
    event.preventDefault();
    const p = at(event);
    // Browsers turn Shift+wheel into a horizontal wheel: either delta counts.
    const delta = event.deltaY || event.deltaX;
    if (!delta) return;
    const factor = delta > 0 ? 1.25 : 0.8;
    if (event.shiftKey) {
      zoomTo({ x: view.x, y: p.y - p.fy * view.h * factor, w: view.w, h: view.h * factor });
    } else {
      zoomTo({ x: p.x - p.fx * view.w * factor, y: view.y, w: view.w * factor, h: view.h });
    }
  }, { passive: false });

  let drag = null;
  plot.addEventListener('mousedown', function (event) {
    plot.focus();
    drag = { start: at(event), view: Object.assign({}, view), pan: event.shiftKey };
    tip.style.display = 'none';
  });
  window.addEventListener('mousemove', function (event) {
    if (drag) {
      const p = at(event);
      if (drag.pan) {
        view = Object.assign({}, drag.view);
        view.x -= (p.fx - drag.start.fx) * view.w;
        view.y -= (p.fy - drag.start.fy) * view.h;
        apply();
      } else {
        band.style.display = 'block';
        band.style.left = Math.min(p.px, drag.start.px) + 'px';
        band.style.top = Math.min(p.py, drag.start.py) + 'px';
        band.style.width = Math.abs(p.px - drag.start.px) + 'px';
        band.style.height = Math.abs(p.py - drag.start.py) + 'px';
      }
      return;
    }
    const target = event.target;
    if (target && target.classList && target.classList.contains('task') && data.tasks) {
      const t = data.tasks[target.dataset.task];
      const p = at(event);
      const time = v => TessivoTime.moment(clock, v);
      tip.textContent = 'task ' + target.dataset.task + '\nready ' + time(t[0]) + '\nstart ' +
        time(t[1]) + '\nfinish ' + time(t[2]) + '\nwidth ' + t[3] + '\nprocessors ' + t[4];
      tip.style.left = (p.px + 12) + 'px';
      tip.style.top = (p.py + 12) + 'px';
      tip.style.display = 'block';
    } else {
      tip.style.display = 'none';
    }
  });
  window.addEventListener('mouseup', function (event) {
    if (!drag) return;
    const p = at(event);
    band.style.display = 'none';
    // A box zooms in both directions; a thin band across one of them zooms
    // in the other only.
    const wide = Math.abs(p.px - drag.start.px) > 4, tall = Math.abs(p.py - drag.start.py) > 4;
    if (!drag.pan && (wide || tall)) {
      zoomTo({ x: wide ? Math.min(p.x, drag.start.x) : view.x,
               y: tall ? Math.min(p.y, drag.start.y) : view.y,
               w: wide ? Math.abs(p.x - drag.start.x) : view.w,
               h: tall ? Math.abs(p.y - drag.start.y) : view.h });
    }
    drag = null;
  });
  // The arrow keys pan the chart when it has the focus (a click gives it),
  // and scroll the page otherwise.
  plot.addEventListener('keydown', function (event) {
    const moves = { ArrowLeft: [-0.1, 0], ArrowRight: [0.1, 0], ArrowUp: [0, -0.1],
                    ArrowDown: [0, 0.1] };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    view.x += move[0] * view.w;
    view.y += move[1] * view.h;
    apply();
  });
  document.getElementById('reset').addEventListener('click', function () {
    view = Object.assign({}, full);
    apply();
  });
  for (const item of document.querySelectorAll('#violation-list li[data-x0]')) {
    item.addEventListener('click', function () {
      const x0 = Number(item.dataset.x0), x1 = Number(item.dataset.x1);
      const y0 = Number(item.dataset.y0), y1 = Number(item.dataset.y1);
      const mx = Math.max((x1 - x0) * 0.5, data.span / 1000), my = Math.max((y1 - y0) * 0.5, 2);
      zoomTo({ x: x0 - mx, y: y0 - my, w: x1 - x0 + 2 * mx, h: y1 - y0 + 2 * my });
      plot.scrollIntoView();
    });
  }
  window.addEventListener('resize', apply);
  apply();
  document.body.dataset.ready = '1';
})();
