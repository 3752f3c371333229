/* The pages' times: the ticks and labels of a time axis and the text of a
 * time, as calendar dates in the trace's zone when its header gives a
 * UnixStartTime, else as durations from its time 0. tessivo_core embeds this
 * file without this opening comment before page.js and comparison.js, in
 * the same <script> (embed_page_assets.cmake, PRELUDE): it defines the one
 * global TessivoTime, which they use. Under node it is a module of the same
 * object (tests/time_axis_test.js).
 *
 * The rules are those written at the top of src/time/time_ticks.cpp, which
 * draws the SVG file's axis and the comparison page's plots in C++: the same
 * steps, alignment, labels and texts, tested on one table of cases
 * (tests/time_ticks_cases.txt) by both. A change to one is a change to the
 * other. Here a zone's offset comes from Intl.DateTimeFormat with its
 * timeZone (the browser knows the IANA zones); a zone it does not know gives
 * UTC, and the clock says so (fellBack, note()).
 *
 *   TessivoTime.clock(unixStart, zone)  the clock of a chart: unixStart
 *       (seconds since 1970 UTC at the trace's time 0) and zone as the page's
 *       data give them; without unixStart, durations. Returns { calendar,
 *       start, zone, fellBack, offset(u) }.
 *   TessivoTime.ticks(clock, low, high, count, whole)  about count ticks
 *       over the trace's times [low, high]: [{ time, label, context }],
 *       context ('' or the date below times of day, the year below dates).
 *   TessivoTime.instant(clock, t), moment(clock, t), span(clock, a, b),
 *       note(clock)  as TraceTime's instant(), moment(), span() and note()
 *       (trace_time.h); times are rounded to whole seconds.
 */

const TessivoTime = (function () {
  'use strict';
  const CALENDAR_LIMIT = 8.64e12;
  const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov',
                  'Dec'];
  const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
  // The steps under a day, in seconds, and their decimals.
  const FIXED_STEPS = [[0.001, 3], [0.002, 3], [0.005, 3], [0.01, 2], [0.02, 2], [0.05, 2],
    [0.1, 1], [0.2, 1], [0.5, 1], [1, 0], [2, 0], [5, 0], [10, 0], [15, 0], [30, 0], [60, 0],
    [120, 0], [300, 0], [600, 0], [900, 0], [1800, 0], [3600, 0], [7200, 0], [10800, 0],
    [21600, 0], [43200, 0]];

  function floorDiv(a, b) { return Math.floor(a / b); }

  // Days from 1970-01-01 to a date and back (H. Hinnant's algorithms).
  function daysFromCivil(year, month, day) {
    year -= month <= 2 ? 1 : 0;
    const era = floorDiv(year, 400);
    const yoe = year - era * 400;
    const doy = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
    const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
    return era * 146097 + doe - 719468;
  }
  function civilFromDays(days) {
    days += 719468;
    const era = floorDiv(days, 146097);
    const doe = days - era * 146097;
    const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) -
                            Math.floor(doe / 146096)) / 365);
    const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
    const mp = Math.floor((5 * doy + 2) / 153);
    const day = doy - Math.floor((153 * mp + 2) / 5) + 1;
    const month = mp < 10 ? mp + 3 : mp - 9;
    return { year: yoe + era * 400 + (month <= 2 ? 1 : 0), month: month, day: day };
  }
  function weekdayOfDays(days) { return days - floorDiv(days + 4, 7) * 7 + 4; }

  // The offset east of UTC, in seconds, at the second u, as the browser's
  // zone data have it.
  function zoneOffset(format) {
    return function (u) {
      u = Math.floor(Math.max(-CALENDAR_LIMIT, Math.min(CALENDAR_LIMIT, u)));
      const fields = {};
      for (const part of format.formatToParts(new Date(u * 1000))) fields[part.type] = part.value;
      let year = Number(fields.year);
      if (fields.era === 'BC' || fields.era === 'B') year = 1 - year;
      const local = daysFromCivil(year, Number(fields.month), Number(fields.day)) * 86400 +
        (Number(fields.hour) % 24) * 3600 + Number(fields.minute) * 60 + Number(fields.second);
      return local - u;
    };
  }

  function clock(unixStart, zone) {
    if (typeof unixStart !== 'number' || !isFinite(unixStart)) {
      return { calendar: false, start: 0, zone: '', fellBack: false, offset: () => 0 };
    }
    const named = typeof zone === 'string' && zone !== '' ? zone : 'UTC';
    if (named !== 'UTC') {
      try {
        const format = new Intl.DateTimeFormat('en-US', {
          timeZone: named, hourCycle: 'h23', era: 'short', year: 'numeric', month: 'numeric',
          day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric' });
        return { calendar: true, start: unixStart, zone: named, fellBack: false,
                 offset: zoneOffset(format) };
      } catch (error) {
        return { calendar: true, start: unixStart, zone: 'UTC', fellBack: true, unknown: named,
                 offset: () => 0 };
      }
    }
    return { calendar: true, start: unixStart, zone: 'UTC', fellBack: false, offset: () => 0 };
  }

  function oneTwoFive(k) { return [1, 2, 5][k % 3] * Math.pow(10, Math.floor(k / 3)); }

  function chooseStep(calendar, rough, whole) {
    if (whole && rough < 1) rough = 1;
    for (const [seconds, decimals] of FIXED_STEPS) {
      if (seconds >= rough) {
        return { kind: 'fixed', seconds: seconds, multiple: 1, decimals: decimals };
      }
    }
    if (!calendar) {
      for (let k = 0; ; k++) {
        const days = oneTwoFive(k);
        if (86400 * days >= rough || days >= 1e15) {
          return { kind: 'days', seconds: 86400 * days, multiple: days, decimals: 0 };
        }
      }
    }
    const dates = [['days', 86400, 1], ['days', 172800, 2], ['weeks', 604800, 1],
                   ['weeks', 1209600, 2], ['months', 2592000, 1], ['months', 5184000, 2],
                   ['months', 7776000, 3], ['months', 15552000, 6]];
    for (const [kind, seconds, multiple] of dates) {
      if (seconds >= rough) {
        return { kind: kind, seconds: seconds, multiple: multiple, decimals: 0 };
      }
    }
    for (let k = 0; ; k++) {
      const years = oneTwoFive(k);
      if (31536000 * years >= rough || years >= 1e6) {
        return { kind: 'years', seconds: 31536000 * years, multiple: years, decimals: 0 };
      }
    }
  }

  function padded(value, width) {
    const digits = String(Math.abs(value)).padStart(width, '0');
    return (value < 0 ? '-' : '') + digits;
  }

  // A duration as days, hours, minutes and seconds down to unit (0 d, 1 h,
  // 2 min, 3 s), seconds with at most `decimals` decimals; `zero` when all
  // are 0.
  function durationText(value, unit, decimals, zero) {
    const scale = Math.pow(10, decimals);
    const scaled = Math.round(Math.abs(value) * scale);
    const whole = Math.floor(scaled / scale);
    const fraction = scaled - whole * scale;
    const days = Math.floor(whole / 86400);
    const rest = whole - days * 86400;
    const hours = Math.floor(rest / 3600);
    const minutes = Math.floor((rest - hours * 3600) / 60);
    const seconds = rest - hours * 3600 - minutes * 60;
    const parts = [];
    if (days > 0) parts.push(days + ' d');
    if (unit >= 1 && hours > 0) parts.push(hours + ' h');
    if (unit >= 2 && minutes > 0) parts.push(minutes + ' min');
    if (unit >= 3 && (seconds > 0 || fraction > 0)) {
      let number = String(seconds);
      if (fraction > 0) number += '.' + padded(fraction, decimals).replace(/0+$/, '');
      parts.push(number + ' s');
    }
    if (parts.length === 0) return zero;
    return (value < 0 ? '-' : '') + parts.join(' ');
  }

  function durationUnit(step) {
    if (step.seconds >= 86400) return 0;
    if (step.seconds >= 3600) return 1;
    if (step.seconds >= 60) return 2;
    return 3;
  }

  function localFields(local, decimals) {
    const scale = Math.pow(10, decimals);
    const scaled = Math.round(local * scale);
    const whole = Math.floor(scaled / scale);
    const day = floorDiv(whole, 86400);
    const ofDay = whole - day * 86400;
    return { date: civilFromDays(day), day: day, hour: Math.floor(ofDay / 3600),
             minute: Math.floor(ofDay / 60) % 60, second: ofDay % 60,
             fraction: scaled - whole * scale };
  }
  function dayText(f) {
    return WEEKDAYS[weekdayOfDays(f.day)] + ' ' + f.date.day + ' ' + MONTHS[f.date.month - 1];
  }
  function clockText(f, seconds, decimals) {
    let text = padded(f.hour, 2) + ':' + padded(f.minute, 2);
    if (seconds) text += ':' + padded(f.second, 2);
    if (decimals > 0) text += '.' + padded(f.fraction, decimals);
    return text;
  }

  // The instant of a local time (the rules in time_ticks.cpp).
  function fromLocal(c, local) {
    const before = c.offset(local - 86400), after = c.offset(local + 86400);
    const early = local - before, late = local - after;
    const earlyHolds = c.offset(early) === before, lateHolds = c.offset(late) === after;
    if (earlyHolds && lateHolds) return Math.min(early, late);
    if (lateHolds) return late;
    return early;
  }
  // The first second in (low, high] from which the offset is no longer
  // `offset`.
  function offsetChange(c, low, high, offset) {
    while (high - low > 1) {
      const middle = low + Math.floor((high - low) / 2);
      if (c.offset(middle) === offset) low = middle; else high = middle;
    }
    return high;
  }

  function durationTicks(low, high, count, whole) {
    const step = chooseStep(false, (high - low) / count, whole);
    const ticks = [];
    const last = Math.floor(high / step.seconds);
    for (let k = Math.ceil(low / step.seconds); k <= last && ticks.length < 10 * count + 100; k++) {
      const value = k * step.seconds;
      ticks.push({ time: value, label: durationText(value, durationUnit(step), step.decimals, '0'),
                   context: '' });
    }
    return ticks;
  }

  function ticks(c, low, high, count, whole) {
    if (!(high > low) || !isFinite(low) || !isFinite(high) || !(count >= 1)) return [];
    const start = c.calendar ? c.start : 0;
    const uLow = low + start, uHigh = high + start;
    if (!c.calendar || Math.abs(uLow) > CALENDAR_LIMIT || Math.abs(uHigh) > CALENDAR_LIMIT) {
      return durationTicks(low, high, count, whole);
    }
    const step = chooseStep(true, (high - low) / count, whole);
    const guard = 10 * count + 100;

    const instants = [];
    if (step.kind === 'fixed') {
      let u = uLow;
      for (let looked = 0; looked < guard; looked++) {
        const offset = c.offset(Math.floor(u));
        const local = Math.ceil((u + offset) / step.seconds) * step.seconds;
        const at = local - offset;
        if (at > uHigh) break;
        if (c.offset(Math.floor(at)) !== offset) {
          u = offsetChange(c, Math.floor(u), Math.floor(at), offset);
          continue;
        }
        instants.push(at);
        u = at + step.seconds / 2;
      }
    } else {
      const first = Math.floor(uLow);
      const lowDay = floorDiv(first + c.offset(first), 86400);
      const lowDate = civilFromDays(lowDay);
      const multiple = step.multiple;
      let base;
      if (step.kind === 'days') base = floorDiv(lowDay, multiple) * multiple;
      else if (step.kind === 'weeks') {  // from Monday 1970-01-05, day 4
        base = 4 + floorDiv(floorDiv(lowDay - 4, 7), multiple) * multiple * 7;
      }
      else if (step.kind === 'months') {
        base = floorDiv(lowDate.year * 12 + lowDate.month - 1, multiple) * multiple;
      } else base = floorDiv(lowDate.year, multiple) * multiple;
      for (let k = 0; k < guard; k++) {
        let day;
        if (step.kind === 'days') day = base + k * multiple;
        else if (step.kind === 'weeks') day = base + k * multiple * 7;
        else if (step.kind === 'months') {
          const month = base + k * multiple, year = floorDiv(month, 12);
          day = daysFromCivil(year, month - year * 12 + 1, 1);
        } else day = daysFromCivil(base + k * multiple, 1, 1);
        const at = fromLocal(c, day * 86400);
        if (at > uHigh) break;
        if (at >= uLow) instants.push(at);
      }
    }

    const result = [];
    let previous = null;
    const decimals = step.kind === 'fixed' ? step.decimals : 0;
    for (const at of instants) {
      const f = localFields(at + c.offset(Math.floor(at)), decimals);
      const tick = { time: at - start, label: '', context: '' };
      const newYear = !previous || previous.date.year !== f.date.year;
      if (step.kind === 'fixed') {
        tick.label = clockText(f, step.seconds < 60, decimals);
        if (!previous || previous.day !== f.day) {
          tick.context = dayText(f) + (newYear ? ' ' + padded(f.date.year, 4) : '');
        }
      } else if (step.kind === 'days' || step.kind === 'weeks') {
        tick.label = dayText(f);
        if (newYear) tick.context = padded(f.date.year, 4);
      } else if (step.kind === 'months') {
        tick.label = MONTHS[f.date.month - 1];
        if (newYear) tick.context = padded(f.date.year, 4);
      } else {
        tick.label = padded(f.date.year, 4);
      }
      result.push(tick);
      previous = f;
    }
    return result;
  }

  function instant(c, t) {
    t = Math.round(t);
    const u = t + (c.calendar ? c.start : 0);
    if (!c.calendar || Math.abs(u) > CALENDAR_LIMIT) return durationText(t, 3, 0, '0 s');
    const f = localFields(u + c.offset(u), 0);
    return padded(f.date.year, 4) + '-' + padded(f.date.month, 2) + '-' + padded(f.date.day, 2) +
      ' ' + clockText(f, true, 0);
  }
  function moment(c, t) {
    t = Math.round(t);
    const seconds = t + ' s', text = instant(c, t);
    return text === seconds ? text : text + ' (' + seconds + ')';
  }
  function span(c, from, to) {
    from = Math.round(from);
    to = Math.round(to);
    const a = instant(c, from), b = instant(c, to);
    if (a === from + ' s' && b === to + ' s') return a + ' to ' + b;
    return a + ' to ' + b + ' (' + from + ' to ' + to + ' s)';
  }
  function note(c) {
    if (!c.calendar) {
      return "Times are durations from the trace's time 0: its header gives no " +
        'UnixStartTime above 0.';
    }
    const from = "from the trace's UnixStartTime (" + c.start + ' at time 0)';
    if (c.fellBack) {
      return 'Times are in UTC, ' + from + "; the trace's time zone, " + c.unknown +
        ', is not one this browser knows.';
    }
    if (c.zone === 'UTC') return 'Times are in UTC, ' + from + '.';
    return 'Times are ' + c.zone + ' local time, ' + from + '.';
  }

  return { clock: clock, ticks: ticks, instant: instant, moment: moment, span: span, note: note };
})();

if (typeof module === 'object' && module.exports) module.exports = TessivoTime;
