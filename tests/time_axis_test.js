// The pages' times (src/time/time_axis.js) under node, on the table of
// cases that tests/time_ticks_test.cpp runs on the C++ side:
//
//   node tests/time_axis_test.js [tests/time_ticks_cases.txt]
//
// Exits 0 when every case holds, 1 when one does not, 77 (a skip for ctest)
// when this node's Intl knows no time zones.
'use strict';
const fs = require('fs');
const path = require('path');
const TessivoTime = require(path.join(__dirname, '..', 'src', 'time', 'time_axis.js'));

try {
  new Intl.DateTimeFormat('en-US', { timeZone: 'Europe/Stockholm' });
} catch (error) {
  console.log('SKIP: this node knows no time zones (' + error.message + ')');
  process.exit(77);
}

const failures = [];
function expectEqual(got, expected, where) {
  if (got !== expected) {
    failures.push(where + ': got ' + JSON.stringify(got) + ', expected ' +
                  JSON.stringify(expected));
  }
}

// The shared table (its opening comment describes the format).
const file = process.argv[2] || path.join(__dirname, 'time_ticks_cases.txt');
let name = '';
let clock = TessivoTime.clock(undefined, undefined);
let got = [];
let next = 0;
let cases = 0;
function finishTicks() {
  if (next < got.length) {
    failures.push(name + ': more ticks than the table has, the next ' + JSON.stringify(got[next]));
  }
  got = [];
  next = 0;
}
const lines = fs.readFileSync(file, 'utf8').split('\n');
lines.forEach(function (line, index) {
  if (line === '' || line[0] === '#') return;
  const where = name + ' (line ' + (index + 1) + ')';
  const words = line.split(/\s+/).filter(word => word !== '');
  const fields = line.split('|').map(part => part.trim());
  switch (words[0]) {
    case '=':
      finishTicks();
      name = line.slice(1).trim();
      clock = TessivoTime.clock(undefined, undefined);
      cases++;
      break;
    case 'clock':
      clock = TessivoTime.clock(words[1] === 'none' ? undefined : Number(words[1]), words[2]);
      break;
    case 'ticks':
      finishTicks();
      got = TessivoTime.ticks(clock, Number(words[1]), Number(words[2]), Number(words[3]),
                              words[4] === 'whole');
      break;
    case 'instant':
      expectEqual(TessivoTime.instant(clock, Number(words[1])), fields[1], where);
      break;
    case 'moment':
      expectEqual(TessivoTime.moment(clock, Number(words[1])), fields[1], where);
      break;
    case 'span':
      expectEqual(TessivoTime.span(clock, Number(words[1]), Number(words[2])), fields[1], where);
      break;
    default: {
      if (fields.length !== 3) {
        failures.push(where + ': not a tick: ' + line);
        break;
      }
      if (next >= got.length) {
        failures.push(where + ': no tick for ' + line);
        break;
      }
      const tick = got[next++];
      if (Math.abs(tick.time - Number(fields[0])) > 1e-6) {
        failures.push(where + ': tick at ' + tick.time + ', expected ' + fields[0]);
      }
      expectEqual(tick.label, fields[1], where);
      expectEqual(tick.context, fields[2], where);
    }
  }
});
finishTicks();
if (cases < 20) failures.push('only ' + cases + ' cases in ' + file);

// What only the page does: a zone the browser does not know gives UTC, and
// the note says so; the notes are TraceTime::note()'s otherwise.
const unknown = TessivoTime.clock(843480031, 'Nowhere/Land');
expectEqual(unknown.fellBack, true, 'unknown zone');
expectEqual(unknown.zone, 'UTC', 'unknown zone');
expectEqual(TessivoTime.note(unknown), "Times are in UTC, from the trace's UnixStartTime " +
            "(843480031 at time 0); the trace's time zone, Nowhere/Land, is not one this " +
            'browser knows.', 'unknown zone');
expectEqual(TessivoTime.note(TessivoTime.clock(undefined, undefined)),
            "Times are durations from the trace's time 0: its header gives no UnixStartTime " +
            'above 0.',
            'durations');
expectEqual(TessivoTime.note(TessivoTime.clock(843480031, 'UTC')),
            "Times are in UTC, from the trace's UnixStartTime (843480031 at time 0).", 'UTC');
expectEqual(TessivoTime.note(TessivoTime.clock(843480031, 'Europe/Stockholm')),
            'Times are Europe/Stockholm local time, from the trace\'s UnixStartTime ' +
            '(843480031 at time 0).', 'Stockholm');
// Nothing over no span, and fractions of a second on the page's view.
expectEqual(TessivoTime.ticks(clock, 5, 5, 8, false).length, 0, 'no span');
expectEqual(TessivoTime.span(TessivoTime.clock(undefined, undefined), 0.4, 24.6), '0 s to 25 s',
            'rounded span');

if (failures.length > 0) {
  for (const failure of failures) console.log('FAIL ' + failure);
  console.log(failures.length + ' failures');
  process.exit(1);
}
console.log('time_axis.js: ' + cases + ' shared cases passed');
