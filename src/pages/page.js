/* The page's script: zoom, pan, tooltips, axes, the heat map and the list of
 * violations. tessivo_core embeds this file at build time without this
 * opening comment (embed_page_assets.cmake), and html_page() writes it at the
 * end of the page, after the chart's data. The page's Content-Security-Policy
 * allows inline script and style only: nothing can be loaded.
 *
 * What the C++ side writes for the script (src/pages/html_page.cpp unless
 * another file is named):
 *
 * <script id="chart-data" type="application/json">, by chart_json()
 * (chart_data.cpp): one
 * JSON object, every "<" in it written \u003c so that no text ends the block.
 * Times are the schedule's seconds. The script's view {x, y, w, h} counts
 * time from t0 and processor rows from p0, in the same units.
 *   t0      integer  the first time of the chart: the --from of the window,
 *                    else the earliest time drawn (chart_frame(),
 *                    chart/chart_frame.cpp)
 *   span    integer  the chart's time span, at least 1: times t0 to t0 + span
 *   p0      integer  the first processor of the chart
 *   rows    integer  the processors of the chart, one row each: p0 to
 *                    p0 + rows - 1
 *   sx      number   #gantt's drawing units per second: 1, or 1e-k when span
 *                    is over 10^7 (drawing_shift(), page_scale())
 *   sy      number   #gantt's drawing units per row: 1, or 1e-k when rows is
 *                    over 10^7
 * and, when the trace's header gives its UnixStartTime (TraceClock,
 * task_file/header.h; TraceTime, time/trace_time.h),
 *   unixStart integer  the Unix time (seconds since 1970-01-01 UTC) of the
 *                      trace's time 0, from 1 on
 *   zone      string   the time zone to show times in: the trace's
 *                      TimeZoneString where this system knows the zone
 *                      (its TZif file), else "UTC"
 * Without them, times read as durations from 0. The axis labels, the
 * tooltips' times and #view come from time_axis.js (TessivoTime), which the
 * page's <script> holds before this script.
 * and, when the chart is drawn task by task,
 *   canvas  boolean  false: #gantt holds an SVG shape per rectangle (at most
 *                    ChartBuilder::kMaxShapes, 50,000); true: the script
 *                    draws the rectangles on #tasks (up to
 *                    ChartBuilder::kMaxRectangles, 1,000,000)
 *   tasks   object   every task drawn, compactly (task_encoding.h):
 *     count       integer  the tasks
 *     rectangles  integer  their rectangles: runs of consecutive processors
 *     bytes       string   base64 of LEB128 varints, a task after another:
 *                          zigzag(id - previous id), zigzag(start - previous
 *                          start), finish - start, zigzag(start - ready),
 *                          width, its count of rectangles, then per
 *                          rectangle zigzag(row - previous rectangle's row)
 *                          (row: first processor - p0) and last - first
 *                          processor. Times are in seconds from 0, the
 *                          task's own: the script clips them to the chart.
 *   conflict integer the task the first violation's line overlaps, if any:
 *                    outlined in black on the canvas
 * and, when a line failed (the first violation has a place on the chart),
 *   focus   array    [x, y, w, h]: the view the page opens on, from the
 *                    start of the task the line met (or the ready time it
 *                    started before) to the line's finish, over the line's
 *                    processors, with a margin (violation_focus())
 * or, when it is a heat map (past ChartBuilder::kMaxRectangles rectangles, or
 * when the tasks would take more than 20 MB of bytes: kMaxEncodedBytes),
 *   heat    object   the busy fraction of groups of processors over buckets
 *                    of time (HeatMap, chart/heat_map.h):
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
 * #heat (a canvas for the heat map), #tasks (a canvas for the tasks when
 * data.canvas), #overlay (a canvas above #gantt: the tasks' ids and the
 * hovered task's outlines), #band (the zoom box), #tooltip, #x-axis and
 * #y-axis (empty SVGs the script labels), #view (the text of the view),
 * #focus-note (the note that the view shows the first violation, hidden once
 * the view is another), #reset (a button), #time-note (what the times are,
 * TraceTime::note(); the script rewrites it when the browser does not know
 * the zone and shows UTC).
 *
 * The attributes it reads:
 *   <rect class="task" data-task="ID"> in #gantt, one per run of consecutive
 *     processors of a task drawn when data.canvas is false
 *     (append_task_rects(), chart_shapes.cpp): hovering one shows the task
 *     and gives every rectangle of the task the class "hover".
 *   <li data-x0 data-x1 data-y0 data-y1> in #violation-list, for each
 *     violation listed but those of a field that could not be read
 *     (violation_list()): integers, the box a click zooms to, times x0 to x1
 *     from t0 and rows y0 to y1 - 1 from p0.
 *
 * The script sets data-ready="1" on <body> once it ran,
 * data-drawn="GROUPSxBUCKETS" on #heat when it drew the heat map,
 * data-drawn="RECTANGLES" on #tasks when it drew the tasks on the canvas
 * (the rectangles in view), and data-hover="ID RECTANGLES" on #plot while a
 * task is hovered (its id and how many of its rectangles are outlined); the
 * browser test (tests/browser_test.cpp) reads them.
 *
 * window.tessivoChart, for tests and for a reader's console, whichever way
 * the tasks are drawn:
 *   taskAt(clientX, clientY)  the id of the task drawn at that point of the
 *                             window, or null
 *   rectOf(id)                {x, y}: a point of the window where the task
 *                             is drawn in the current view (taskAt answers
 *                             its id there), or null
 *   zoomTo({x, y, w, h})      shows that view (the script's units)
 *   reset()                   shows the whole chart, as the Reset button
 *   apply()                   redraws the current view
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
  const taskCanvas = document.getElementById('tasks');
  const overlay = document.getElementById('overlay');
  const full = { x: 0, y: 0, w: data.span, h: data.rows };
  let view = data.focus ? { x: data.focus[0], y: data.focus[1], w: data.focus[2], h: data.focus[3] }
                        : Object.assign({}, full);

  // The tasks drawn, from data.tasks: per task (k) its id, ready, start,
  // finish, width, colour (as a pixel's four bytes) and its rectangles first[k] to first[k + 1] - 1;
  // per rectangle (r) its task, first row from p0 and rows.
  let T = null;
  if (data.tasks) {
    const bytes = atob(data.tasks.bytes);
    const n = data.tasks.count, m = data.tasks.rectangles;
    T = { n: n, id: new Int32Array(n), ready: new Float64Array(n), start: new Float64Array(n),
          finish: new Float64Array(n), width: new Int32Array(n), color: new Uint32Array(n),
          first: new Int32Array(n + 1), task: new Int32Array(m),
          row: new Int32Array(m), rows: new Int32Array(m), byId: new Map() };
    let at = 0;
    const unsigned = function () {
      let value = 0, scale = 1, b;
      do { b = bytes.charCodeAt(at++); value += (b & 127) * scale; scale *= 128; } while (b & 128);
      return value;
    };
    const signed = function () { const v = unsigned(); return v % 2 ? -(v + 1) / 2 : v / 2; };
    let id = 0, start = 0, row = 0, r = 0;
    for (let k = 0; k < n; k++) {
      id += signed(); start += signed();
      T.id[k] = id; T.start[k] = start; T.finish[k] = start + unsigned();
      T.ready[k] = start - signed(); T.width[k] = unsigned();
      const rects = unsigned();
      T.first[k] = r;
      for (let j = 0; j < rects; j++, r++) {
        row += signed();
        T.task[r] = k; T.row[r] = row; T.rows[r] = unsigned() + 1;
      }
      const rgb = taskColor(id);
      T.color[k] = 0xff000000 | rgb[2] << 16 | rgb[1] << 8 | rgb[0];  // RGBA, little-endian
      T.byId.set(id, k);
    }
    T.first[n] = r;
  }
  // task_color() of chart.cpp: hsl(hue, 60%, lightness) from a hash of the id.
  function taskColor(id) {
    const hash = Math.imul(id, 2654435761 | 0) >>> 0;
    const h = (30 + (hash >>> 16) % 300) / 360, l = (45 + (hash >>> 8) % 20) / 100, s = 0.6;
    const q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    const channel = function (t) {
      t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
      const v = t < 1 / 6 ? p + (q - p) * 6 * t : t < 1 / 2 ? q : t < 2 / 3 ? p + (q - p) * (2 / 3 - t) * 6 : p;
      return Math.round(v * 255);
    };
    return [channel(h + 1 / 3), channel(h), channel(h - 1 / 3)];
  }
  // The processors of task k drawn, as text such as "1-3 5".
  function processorsText(k) {
    const parts = [];
    for (let r = T.first[k]; r < T.first[k + 1]; r++) {
      const a = T.row[r] + data.p0, b = a + T.rows[r] - 1;
      parts.push(a === b ? String(a) : a + '-' + b);
    }
    return parts.join(' ');
  }
  // The SVG shapes of each task, by id, when the chart has them.
  const shapes = new Map();
  if (!data.canvas) {
    for (const shape of svg.querySelectorAll('rect.task')) {
      const id = Number(shape.dataset.task);
      if (!shapes.has(id)) shapes.set(id, []);
      shapes.get(id).push(shape);
    }
  }

  // The box of rectangle r in a canvas of w x h pixels showing the view:
  // whole pixels, at least one each way, clipped to the canvas; null when
  // out of it.
  function boxOf(r, w, h) {
    const k = T.task[r], kx = w / view.w, ky = h / view.h;
    const a = Math.max(T.start[k] - data.t0, 0), b = Math.min(T.finish[k] - data.t0, data.span);
    const x0 = Math.round((a - view.x) * kx);
    const x1 = Math.max(Math.round((b - view.x) * kx), x0 + 1);
    const y0 = Math.round((T.row[r] - view.y) * ky);
    const y1 = Math.max(Math.round((T.row[r] + T.rows[r] - view.y) * ky), y0 + 1);
    if (x1 <= 0 || x0 >= w || y1 <= 0 || y0 >= h) return null;
    return [Math.max(x0, 0), Math.max(y0, 0), Math.min(x1, w), Math.min(y1, h)];
  }
  // Calls back each rectangle of the tasks that the view shows, with its box
  // as boxOf() gives it (the same arithmetic, inline: this runs over every
  // rectangle at each redraw).
  function eachVisible(w, h, back) {
    const kx = w / view.w, ky = h / view.h;
    for (let k = 0; k < T.n; k++) {
      const a = Math.max(T.start[k] - data.t0, 0), b = Math.min(T.finish[k] - data.t0, data.span);
      const x0 = Math.round((a - view.x) * kx);
      const x1 = Math.max(Math.round((b - view.x) * kx), x0 + 1);
      if (x1 <= 0 || x0 >= w) continue;
      for (let r = T.first[k]; r < T.first[k + 1]; r++) {
        const y0 = Math.round((T.row[r] - view.y) * ky);
        const y1 = Math.max(Math.round((T.row[r] + T.rows[r] - view.y) * ky), y0 + 1);
        if (y1 <= 0 || y0 >= h) continue;
        back(k, r, Math.max(x0, 0), Math.max(y0, 0), Math.min(x1, w), Math.min(y1, h));
      }
    }
  }
  function fitCanvas(element) {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(plot.clientWidth * ratio));
    const h = Math.max(1, Math.round(plot.clientHeight * ratio));
    if (element.width !== w) element.width = w;
    if (element.height !== h) element.height = h;
    return ratio;
  }

  // The tasks on the canvas: each rectangle's pixels are written straight
  // into an image, with the rectangle that owns each pixel beside it for
  // taskAt(); a rectangle narrower than a pixel still takes one. A run of
  // pixels is written at once, so the pixels are laid out column after
  // column when the rectangles are narrower than they are tall (a whole
  // schedule: a pixel's width holds many tasks), row after row otherwise,
  // and copied into the image row after row. Which of the two is told by the
  // frame before (the first shows the whole schedule: columns).
  let image = null, pixels = null, owner = null, byColumn = false, nextByColumn = true;
  let lastColumn = null, lastBottom = null;
  function drawTasks() {
    if (!T || !data.canvas) return;
    fitCanvas(taskCanvas);
    const w = taskCanvas.width, h = taskCanvas.height;
    const context = taskCanvas.getContext('2d');
    if (!image || image.width !== w || image.height !== h) {
      image = context.createImageData(w, h);
      pixels = new Uint32Array(w * h);
      owner = new Int32Array(w * h);
    }
    byColumn = nextByColumn;
    pixels.fill(0);
    owner.fill(-1);
    // A rectangle one pixel wide whose box is the last one drawn from its
    // top pixel is not drawn again: at the whole schedule's view hundreds of
    // tasks fall on one pixel, and the first keeps it.
    if (!lastColumn || lastColumn.length !== h) {
      lastColumn = new Int32Array(h);
      lastBottom = new Int32Array(h);
    }
    lastColumn.fill(-1);
    let drawn = 0, across = 0, down = 0;
    labels = [];
    eachVisible(w, h, function (k, r, x0, y0, x1, y1) {
      const color = T.color[k];
      across += y1 - y0;
      down += x1 - x0;
      drawn++;
      if (x1 - x0 === 1) {
        if (lastColumn[y0] === x0 && lastBottom[y0] === y1) return;
        lastColumn[y0] = x0;
        lastBottom[y0] = y1;
      }
      label(k, x0, y0, x1, y1);
      if (byColumn) {
        for (let x = x0; x < x1; x++) {
          pixels.fill(color, x * h + y0, x * h + y1);
          owner.fill(r, x * h + y0, x * h + y1);
        }
      } else {
        for (let y = y0; y < y1; y++) {
          pixels.fill(color, y * w + x0, y * w + x1);
          owner.fill(r, y * w + x0, y * w + x1);
        }
      }
    });
    nextByColumn = down < across;
    const out = new Uint32Array(image.data.buffer);
    if (byColumn) {
      for (let x = 0; x < w; x++) {
        for (let y = 0, at = x * h; y < h; y++, at++) out[y * w + x] = pixels[at];
      }
    } else {
      out.set(pixels);
    }
    context.putImageData(image, 0, 0);
    taskCanvas.dataset.drawn = String(drawn);
  }
  // The rectangle drawn at pixel (x, y) of the canvas, or -1.
  function ownerAt(x, y) {
    return owner[byColumn ? x * taskCanvas.height + y : y * taskCanvas.width + x];
  }

  // Above the tasks: each task's id inside its rectangles where it fits, and
  // the outlines of the hovered task's rectangles (and, on the canvas, of the
  // task the first violation's line overlaps).
  // The ids written on the chart: [text, x, y] in the overlay's pixels, at
  // most 2,000, gathered while the tasks are drawn.
  let labels = [];
  function label(k, x0, y0, x1, y1) {
    const ratio = window.devicePixelRatio || 1;
    if (labels.length >= 2000 || y1 - y0 < 13 * ratio || x1 - x0 < 13 * ratio) return;
    const text = String(T.id[k]);
    if (x1 - x0 >= text.length * 7 * ratio + 6) labels.push([text, (x0 + x1) / 2, (y0 + y1) / 2]);
  }
  let hovered = -1;
  // `again`: the view changed, so the labels are gathered anew (the canvas
  // gathered them while drawing the tasks).
  function drawOverlay(again) {
    if (!T) return 0;
    const ratio = fitCanvas(overlay);
    const w = overlay.width, h = overlay.height;
    const context = overlay.getContext('2d');
    context.clearRect(0, 0, w, h);
    if (again && !data.canvas) {
      labels = [];
      eachVisible(w, h, function (k, r, x0, y0, x1, y1) { label(k, x0, y0, x1, y1); });
    }
    context.font = Math.round(11 * ratio) + 'px sans-serif';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillStyle = '#000';
    for (const l of labels) context.fillText(l[0], l[1], l[2]);
    if (!data.canvas) return 0;
    // On the canvas, the hovered task and the one the violation's line met
    // are outlined here.
    context.lineWidth = 2 * ratio;
    context.strokeStyle = '#000';
    let outlined = 0;
    const conflict = data.conflict !== undefined ? T.byId.get(data.conflict) : undefined;
    for (const k of [hovered, conflict]) {
      if (k === undefined || k < 0) continue;
      for (let r = T.first[k]; r < T.first[k + 1]; r++) {
        const box = boxOf(r, w, h);
        if (!box) continue;
        context.strokeRect(box[0] + ratio, box[1] + ratio, Math.max(box[2] - box[0] - 2 * ratio, 1),
                           Math.max(box[3] - box[1] - 2 * ratio, 1));
        if (k === hovered) outlined++;
      }
    }
    return outlined;
  }
  // Outlines every rectangle of task k (-1: none), wherever its processors are.
  function hover(k) {
    if (k === hovered) return;
    if (hovered >= 0 && shapes.has(T.id[hovered])) {
      for (const shape of shapes.get(T.id[hovered])) shape.classList.remove('hover');
    }
    hovered = k;
    let outlined = 0;
    if (k >= 0 && shapes.has(T.id[k])) {
      for (const shape of shapes.get(T.id[k])) shape.classList.add('hover');
      outlined = shapes.get(T.id[k]).length;
    }
    const onCanvas = drawOverlay(false);
    if (data.canvas) outlined = onCanvas;
    if (k >= 0) plot.dataset.hover = T.id[k] + ' ' + outlined;
    else delete plot.dataset.hover;
  }
  // The task drawn at a point of the window: its index, or -1.
  function taskIndexAt(clientX, clientY) {
    if (!T) return -1;
    if (!data.canvas) {
      const element = document.elementFromPoint(clientX, clientY);
      if (!element || !element.classList || !element.classList.contains('task')) return -1;
      const k = T.byId.get(Number(element.dataset.task));
      return k === undefined ? -1 : k;
    }
    if (!owner) return -1;
    const box = plot.getBoundingClientRect();
    const x = Math.floor((clientX - box.left - plot.clientLeft) / plot.clientWidth * taskCanvas.width);
    const y = Math.floor((clientY - box.top - plot.clientTop) / plot.clientHeight * taskCanvas.height);
    if (x < 0 || y < 0 || x >= taskCanvas.width || y >= taskCanvas.height) return -1;
    const r = ownerAt(x, y);
    return r < 0 ? -1 : T.task[r];
  }
  function rectOf(id) {
    const k = T ? T.byId.get(id) : undefined;
    if (k === undefined) return null;
    const box = plot.getBoundingClientRect();
    const w = data.canvas ? taskCanvas.width : plot.clientWidth;
    const h = data.canvas ? taskCanvas.height : plot.clientHeight;
    let found = null;
    for (let r = T.first[k]; r < T.first[k + 1] && !found; r++) {
      const b = boxOf(r, w, h);
      if (!b) continue;
      if (!data.canvas) {  // the middle of the shape
        found = { x: box.left + plot.clientLeft + (b[0] + b[2]) / 2 / w * plot.clientWidth,
                  y: box.top + plot.clientTop + (b[1] + b[3]) / 2 / h * plot.clientHeight };
        break;
      }
      for (let y = b[1]; y < b[3] && !found; y++) {
        for (let x = b[0]; x < b[2] && !found; x++) {
          if (ownerAt(x, y) !== r) continue;
          found = { x: box.left + plot.clientLeft + (x + 0.5) / w * plot.clientWidth,
                    y: box.top + plot.clientTop + (y + 0.5) / h * plot.clientHeight };
        }
      }
    }
    return found;
  }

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

  // Times as dates or durations, with their seconds (time_axis.js).
  function viewText() {
    return 'time ' + TessivoTime.span(clock, view.x + data.t0, view.x + view.w + data.t0) +
      ', processors ' + Math.floor(view.y + data.p0) + ' to ' +
      Math.ceil(view.y + view.h + data.p0 - 1);
  }
  function tooltipText(id, t) {
    const time = v => TessivoTime.moment(clock, v);
    return 'task ' + id + '\nready ' + time(t[0]) + '\nstart ' + time(t[1]) +
      '\nfinish ' + time(t[2]) + '\nwidth ' + t[3] + '\nprocessors ' + t[4];
  }

  function apply() {
    // The note that the view shows the first violation goes once the view
    // is another.
    const note = document.getElementById('focus-note');
    if (note && !note.hidden && data.focus &&
        [view.x, view.y, view.w, view.h].some((v, k) => v !== data.focus[k])) {
      note.hidden = true;
    }
    // The view is in the data's units; the drawing's are data.sx and data.sy
    // of them.
    svg.setAttribute('viewBox', view.x * data.sx + ' ' + view.y * data.sy + ' ' +
                     view.w * data.sx + ' ' + view.h * data.sy);
    drawHeat();
    drawTasks();
    drawOverlay(true);
    axis(document.getElementById('x-axis'), true);
    axis(document.getElementById('y-axis'), false);
    document.getElementById('view').textContent = viewText();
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
    const k = event.target === plot || plot.contains(event.target)
      ? taskIndexAt(event.clientX, event.clientY) : -1;
    hover(k);
    if (k >= 0) {
      const p = at(event);
      tip.textContent = tooltipText(T.id[k], [T.ready[k], T.start[k], T.finish[k], T.width[k],
                                              processorsText(k)]);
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
  function reset() {
    view = Object.assign({}, full);
    apply();
  }
  document.getElementById('reset').addEventListener('click', reset);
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
  window.tessivoChart = {
    taskAt: function (clientX, clientY) {
      const k = taskIndexAt(clientX, clientY);
      return k < 0 ? null : T.id[k];
    },
    rectOf: rectOf,
    zoomTo: zoomTo,
    reset: reset,
    apply: apply,
  };
  apply();
  document.body.dataset.ready = '1';
})();
