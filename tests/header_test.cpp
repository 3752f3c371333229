/*
 * Runs short trace texts through read_header and flattens the outcome into one string per case, so
 * that a single comparison covers the warnings or refusal told, the resulting values and the line
 * at which reading stopped. Two helpers do the flattening, one for m and n, one for the trace's
 * clock; each passes an event collector to read_header and then asks the same reader for its next
 * line. The last test checks valid_zone_name by itself.
 */
#include "task_file/header.h"

#include <string>

#include <gtest/gtest.h>

#include "task_file_events.h"

namespace tessivo {
namespace {

// Reads the header of `text`; returns the events told (TaskFileEvents),
// then either "m=<m> n=<n> next=[<the line it left unread>]" or "failed".
std::string read(const std::string& text, TaskCount count = TaskCount::kHeader) {
  // The reader outlives the call to read_header because its position is part of the result: the
  // first record must still be unread.
  LineReader reader;
  reader.open_text(text);
  TaskFileEvents events;
  const auto header = read_header(reader, "t.swf", events, count);
  if (!header) return events.text + "failed";
  // An empty next=[] stands both for the end of the text and for an empty line left unread; the
  // cases contain each.
  return events.text + "m=" + std::to_string(header->m) + " n=" + std::to_string(header->n) +
         " next=[" + std::string(reader.next_or_empty()) + "]";
}

// Shared by the header tables below. In expected the events come first, one line each in the order
// told, then the final line of the helper.
struct HeaderCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(ReadHeader, Cases) {
  // Leaves out MaxProcs, which the cases add in their own way. As MaxNodes is 4, a MaxProcs line
  // whose value is not found shows up as the warning nodes=4 procs=0 and m=4.
  const std::string keys = "; MaxJobs: 10\n; MaxNodes: 4\n";
  // A count is the third word of its line, wherever the key stands. In "; MaxProcs: 64 MaxNodes:
  // 128" both keys therefore get 64, while ";MaxProcs: 64" has two words and gives 0. Of two
  // different values m takes the larger: 64 and 128 give 128, -1 and -2 give -1. Reading for
  // counts ends once MaxNodes, MaxProcs and one of MaxJobs and MaxRecords are known.
  const HeaderCase cases[] = {
      {"blanks and tabs between words", ";\t MaxProcs:\t\t64\n" + keys + "1 2\n",
       "nodes=4 procs=64 -> m=64\n"
       "m=64 n=10 next=[1 2]"},
      {"key right after the semicolon: no third word", ";MaxProcs: 64\n" + keys + "1\n",
       "nodes=4 procs=0 -> m=4\n"
       "m=4 n=10 next=[1]"},
      {"value right after the colon: no third word", "; MaxProcs:64\n" + keys + "1\n",
       "nodes=4 procs=0 -> m=4\n"
       "m=4 n=10 next=[1]"},
      {"a word before the key: third word is no number", "; the MaxProcs: 64\n" + keys + "1\n",
       "nodes=4 procs=0 -> m=4\n"
       "m=4 n=10 next=[1]"},
      {"key inside a longer word", "; xMaxProcs: 4\n" + keys + "1\n", "m=4 n=10 next=[1]"},
      {"other letter case is no key", "; maxprocs: 4\n" + keys + "1\n",
       "refused: lacks MaxProcs, t.swf\nfailed"},
      {"two keys on one line take its third word", "; MaxProcs: 64 MaxNodes: 128\n; MaxJobs: 3\n",
       "m=64 n=3 next=[]"},
      {"jobs, records, nodes, procs: warnings at the second key of each pair",
       "; MaxJobs: 1000\n; MaxRecords: 900\n; MaxNodes: 64\n; MaxProcs: 128\n; x\n2 3\n",
       "records=900 jobs=1000 -> n=900\n"
       "nodes=64 procs=128 -> m=128\n"
       "m=128 n=900 next=[2 3]"},
      {"records after the keys are complete is never examined",
       "; MaxJobs: 10\n; MaxNodes: 4\n; MaxProcs: 4\n; MaxRecords: 5\n7\n", "m=4 n=10 next=[7]"},
      {"equal values give no warning", "; MaxJobs: 5\n; MaxRecords: 5\n; MaxNodes: 8\n; MaxProcs: 8\n1\n",
       "m=8 n=5 next=[1]"},
      {"negative values are taken as they are", "; MaxJobs: -3\n; MaxNodes: -1\n; MaxProcs: -2\n",
       "nodes=-1 procs=-2 -> m=-1\n"
       "m=-1 n=-3 next=[]"},
      {"empty line before the keys are complete", "; MaxJobs: 10\n\n; MaxNodes: 4\n; MaxProcs: 4\n",
       "refused: lacks MaxProcs, t.swf\nfailed"},
      {"line beginning with a blank", " ; MaxJobs: 10\n",
       "refused: lacks MaxProcs MaxJobs, t.swf\nfailed"},
      {"empty file", "", "refused: lacks MaxProcs MaxJobs, t.swf\nfailed"},
      {"empty line after the comments hides the records", keys + "; MaxProcs: 4\n;\n\n1 0 0 1 1\n",
       "m=4 n=10 next=[]"},
      {"without MaxNodes every comment line is read for keys, up to the first record",
       "; MaxProcs: 8\n; MaxJobs: 10\n; x\n; MaxRecords: 9\n3 4\n",
       "records=9 jobs=10 -> n=9\n"
       "m=8 n=9 next=[3 4]"},
      {"out of range value", "; MaxProcs: -2147483649\n",
       "refused: line 1 field 3\nfailed"},
      {"out of range value on a line without a key is never read",
       "; Note: 99999999999\n" + keys + "; MaxProcs: 4\n1\n", "m=4 n=10 next=[1]"},
  };
  for (const HeaderCase& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.name;
}

// With the task count from the records, the header needs MaxProcs alone:
// MaxJobs and MaxRecords are passed over as any comment, values out of
// range included, and n is left to the records.
TEST(ReadHeader, TaskCountFromTheRecords) {
  // In "; MaxJobs: 5 MaxProcs: 6" the line is read for MaxProcs, but the value is still the third
  // word, so m is 5 and not 6.
  const HeaderCase cases[] = {
      {"a header without MaxJobs and MaxRecords", "; MaxNodes: 8\n; MaxProcs: 8\n1 0 0 1 1\n",
       "m=8 n=0 next=[1 0 0 1 1]"},
      {"MaxJobs and MaxRecords are not read, not even to warn",
       "; MaxJobs: 10\n; MaxRecords: 9\n; MaxRecords: 99999999999\n; MaxProcs: 4\n3\n",
       "m=4 n=0 next=[3]"},
      {"a line of MaxJobs and MaxProcs gives MaxProcs its value",
       "; MaxJobs: 5 MaxProcs: 6\n1\n", "m=5 n=0 next=[1]"},
      {"without MaxProcs the header is still refused, for MaxProcs alone",
       "; MaxJobs: 10\n; MaxNodes: 4\n1 0 0 1 1\n", "refused: lacks MaxProcs, t.swf\nfailed"},
  };
  for (const HeaderCase& c : cases) {
    // The count is given outright, since read falls back to kHeader, under which the first case
    // would be refused for lack of a job count.
    EXPECT_EQ(read(c.text, TaskCount::kRecords), c.expected) << c.name;
  }
  // The match is exact, case included; another word gives no value instead of a default.
  EXPECT_EQ(parse_task_count("records"), TaskCount::kRecords);
  EXPECT_EQ(parse_task_count("header"), TaskCount::kHeader);
  EXPECT_EQ(parse_task_count("Records"), std::nullopt);
}

// Reads the header of `text`; returns the events told, then either
// "start=<UnixStartTime or -> zone=[<TimeZoneString>] m=<m> next=[<line>]" or
// "failed".
std::string read_clock(const std::string& text) {
  LineReader reader;
  reader.open_text(text);
  TaskFileEvents events;
  const auto header = read_header(reader, "t.swf", events);
  if (!header) return events.text + "failed";
  const TraceClock& clock = header->clock;
  // With m and the next line in the string, a clock key that disturbed the counts or the stopping
  // place would fail the case too.
  return events.text + "start=" +
         (clock.unix_start ? std::to_string(*clock.unix_start) : std::string("-")) + " zone=[" +
         clock.zone + "] m=" + std::to_string(header->m) + " next=[" +
         std::string(reader.next_or_empty()) + "]";
}

TEST(ReadHeader, TraceClock) {
  // Complete and with equal pairs, so these lines cause no warning and give m=4.
  const std::string counts = "; MaxJobs: 10\n; MaxRecords: 10\n; MaxNodes: 4\n; MaxProcs: 4\n";
  const std::string start = "; UnixStartTime: 843480031\n";
  const std::string zone = "; TimeZoneString: Europe/Stockholm\n";
  // Clock keys follow stricter rules than the counts: the key must come first after the semicolon,
  // and the whole rest of the line, blanks trimmed, is the value. An unusable value leaves the
  // field unset and the header accepted, and the first usable one stays: of x, 0, 7 and 8 the
  // start is 7. The largest start taken, 253402300799, needs more than 32 bits. In ";
  // UnixStartTime: 5 MaxProcs: 4" the start sees "5 MaxProcs: 4" and gets nothing, while MaxProcs
  // takes the third word, 5.
  const HeaderCase cases[] = {
      {"both keys before the counts", start + "; TimeZone: 3600\n" + zone + counts + "1\n",
       "start=843480031 zone=[Europe/Stockholm] m=4 next=[1]"},
      {"both keys after the counts are complete: read while passing over the comments",
       counts + "; Note: x\n" + zone + start + "1\n",
       "start=843480031 zone=[Europe/Stockholm] m=4 next=[1]"},
      {"without MaxNodes", "; MaxProcs: 8\n; MaxJobs: 10\n" + start + "3 4\n",
       "start=843480031 zone=[] m=8 next=[3 4]"},
      {"absent", counts + "1\n", "start=- zone=[] m=4 next=[1]"},
      {"after the comments is no header", counts + "1\n" + start,
       "start=- zone=[] m=4 next=[1]"},
      {"0 stands for unknown", "; UnixStartTime: 0 \n" + counts, "start=- zone=[] m=4 next=[]"},
      {"negative", "; UnixStartTime: -5\n" + counts, "start=- zone=[] m=4 next=[]"},
      {"past the year 9999", "; UnixStartTime: 253402300800\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"the last second of 9999", "; UnixStartTime: 253402300799\n" + counts,
       "start=253402300799 zone=[] m=4 next=[]"},
      {"beyond 64 bits", "; UnixStartTime: 99999999999999999999\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"a fraction", "; UnixStartTime: 843480031.5\n" + counts, "start=- zone=[] m=4 next=[]"},
      {"a plus sign", "; UnixStartTime: +843480031\n" + counts, "start=- zone=[] m=4 next=[]"},
      {"no value", "; UnixStartTime:\n" + counts, "start=- zone=[] m=4 next=[]"},
      {"a word after the value", "; UnixStartTime: 843480031 CEST\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"a word before the key", "; Note: UnixStartTime: 843480031\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"another letter case", "; unixstarttime: 843480031\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"blanks anywhere, none needed",
       ";UnixStartTime:843480031\n;\t TimeZoneString:\tUS/Pacific \r\n" + counts,
       "start=843480031 zone=[US/Pacific] m=4 next=[]"},
      {"the first usable value counts",
       "; UnixStartTime: x\n; UnixStartTime: 0\n; UnixStartTime: 7\n; UnixStartTime: 8\n"
       "; TimeZoneString: ../x\n; TimeZoneString: UTC\n; TimeZoneString: CET\n" + counts,
       "start=7 zone=[UTC] m=4 next=[]"},
      {"zone names with digits, signs and underscores",
       "; TimeZoneString: Etc/GMT+5\n" + counts, "start=- zone=[Etc/GMT+5] m=4 next=[]"},
      {"zone from the root", "; TimeZoneString: /etc/localtime\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"zone up the tree", "; TimeZoneString: Europe/../../etc\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"zone of two words", "; TimeZoneString: Europe/Stock holm\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"zone with other characters", "; TimeZoneString: Europe\\Stockholm\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"zone too long", "; TimeZoneString: " + std::string(65, 'A') + "\n" + counts,
       "start=- zone=[] m=4 next=[]"},
      {"a line of both kinds: the count takes its third word, the clock nothing",
       "; UnixStartTime: 5 MaxProcs: 4\n; MaxJobs: 2\n", "start=- zone=[] m=5 next=[]"},
      {"warnings as before",
       start + "; MaxJobs: 10\n; MaxRecords: 9\n" + zone + "; MaxNodes: 4\n; MaxProcs: 8\n",
       "records=9 jobs=10 -> n=9\n"
       "nodes=4 procs=8 -> m=8\n"
       "start=843480031 zone=[Europe/Stockholm] m=8 next=[]"},
      {"a refused header says only what it always said", start + zone + "; MaxJobs: 3\n1\n",
       "refused: lacks MaxProcs, t.swf\nfailed"},
  };
  for (const HeaderCase& c : cases) EXPECT_EQ(read_clock(c.text), c.expected) << c.name;
}

TEST(ValidZoneName, Cases) {
  for (const char* name : {"Europe/Stockholm", "US/Pacific", "UTC", "Etc/GMT-14",
                           "America/Argentina/Buenos_Aires", "America/Port-au-Prince"}) {
    EXPECT_TRUE(valid_zone_name(name)) << name;
  }
  // A single dot is enough to refuse a name, which rules out steps up a directory tree; a leading
  // slash, a blank, a backslash, a semicolon, the empty name and bytes beyond ASCII are refused as
  // well.
  for (const char* name : {"", "/usr/share/zoneinfo/UTC", "../UTC", "Europe/..", "a.b",
                           "Europe/Stock holm", "Europe\\Oslo", "Zone;", "Z\xC3\xA9"}) {
    EXPECT_FALSE(valid_zone_name(name)) << name;
  }
  // The limit of 64 characters is inclusive.
  EXPECT_TRUE(valid_zone_name(std::string(64, 'A')));
  EXPECT_FALSE(valid_zone_name(std::string(65, 'A')));
}

}  // namespace
}  // namespace tessivo
