#include "task_file/records.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "task_file_events.h"

namespace tessivo {
namespace {

struct Read {
  std::string out;  // the events told (TaskFileEvents), then "n=<final n>" or "failed"
  TaskTable table;
};

// Reads the records of `text` (the lines after the header) with the header's
// task count `n`, or with the task count from the records.
Read read(const std::string& text, std::int32_t n, TaskCount count = TaskCount::kHeader) {
  LineReader reader;
  reader.open_text(text);
  Read result;
  TaskFileEvents events;
  std::optional<Records> records = read_records(reader, n, events, RecordFields::kChecked, count);
  result.out = events.text + (records ? "n=" + std::to_string(records->n) : "failed");
  if (records) result.table = std::move(records->table);
  return result;
}

// The record index of ids `from` to `to`, as "id:index" pairs.
std::string index_of(const TaskTable& table, std::int64_t from, std::int64_t to) {
  std::string text;
  for (std::int64_t id = from; id <= to; ++id) {
    text += std::to_string(id) + ":" + std::to_string(table.find(id)) + " ";
  }
  return text;
}

std::string summary(int n, int total, int zero, int skipped) {
  return "read: n=" + std::to_string(n) + " accepted=" + std::to_string(total) +
         " zero=" + std::to_string(zero) + " skipped=" + std::to_string(skipped) + "\n";
}

const std::string kEarlyEnd = "ended early: n=";

TEST(ReadRecords, WorkedExample) {
  const Read r = read("1 0 5 10 2\n2 5 0 -1 4\n3 7 0 0 1\n4 9 0 20 3\nnever read\n", 4);
  EXPECT_EQ(r.out, "skipped 1: {2 5 -1 4}\n" + summary(4, 3, 1, 1) + "n=4");
  EXPECT_EQ(index_of(r.table, 0, 4), "0:-1 1:0 2:-1 3:1 4:2 ");
  EXPECT_EQ(r.table[1].duration, 0);
  EXPECT_EQ(r.table[2].width, 3);
}

struct RecordsCase {
  const char* name;
  std::string text;
  std::int32_t n;
  std::string expected;
};

TEST(ReadRecords, Cases) {
  const RecordsCase cases[] = {
      {"ids 1 to 3 under a count of 5: early end", "1 0 0 1 1\n2 0 0 1 1\n3 0 0 1 1\n", 5,
       kEarlyEnd + "3\n" + summary(3, 3, 0, 0) + "n=3"},
      {"one task; the lines after it are never read", "1 0 0 5 1\n99999999999\n", 1,
       summary(1, 1, 0, 0) + "n=1"},
      {"reading stops at the id equal to n wherever it stands", "3 0 0 1 1\n2 0 0 1 1\n1 0 0 1 1\n",
       2, summary(2, 2, 0, 0) + "n=2"},
      {"the last record is skipped like any other", "1 0 0 1 1\n2 0 0 1 -1\n", 2,
       "skipped 1: {2 0 1 -1}\n" + summary(2, 1, 0, 1) + "n=2"},
      {"the last record before an early end too, skip line before the warning",
       "1 0 0 1 1\n2 -1 0 1 1\n", 5,
       "skipped 1: {2 -1 1 1}\n" + kEarlyEnd + "2\n" + summary(2, 1, 0, 1) + "n=2"},
      {"missing fields keep the values at a fresh record index", "7 1 2\n8 1 2 3\n9 0 0 1 1\n", 9,
       "skipped 1: {7 1 -1 0}\n" + summary(9, 2, 0, 1) + "n=9"},
      {"a skipped record's values stay for the next line at its index", "5 1 0 -1 2\n6 3\n7 0 0 1 1\n",
       7, "skipped 1: {5 1 -1 2}\nskipped 2: {6 3 -1 2}\n" +
              summary(7, 1, 0, 2) + "n=7"},
      {"fields after the fifth are not read; tabs separate", "1\t0\t0\t0\t2\tx\n2 0 0 1 1 -1.5\n", 2,
       summary(2, 2, 1, 0) + "n=2"},
      {"a line of blanks as the last line is a record with nothing in it", "1 0 0 1 1\n   \n", 5,
       "skipped 1: {0 0 -1 0}\n" + kEarlyEnd + "1\n" + summary(1, 1, 0, 1) + "n=1"},
      {"an empty line ends the reading", "1 0 0 1 1\n2 0 0 1 1\n\n3 0 0 1 1\n", 3,
       kEarlyEnd + "2\n" + summary(2, 2, 0, 0) + "n=2"},
      {"no records, count 0: nothing at all", "", 0, summary(0, 0, 0, 0) + "n=0"},
      {"no records, count 3: the warning with 0", "", 3,
       kEarlyEnd + "0\n" + summary(0, 0, 0, 0) + "n=0"},
      {"an empty first line followed by records is a record that is skipped", "\n1 0 0 1 1\n", 1,
       "skipped 1: {0 0 -1 0}\n" + summary(1, 1, 0, 1) + "n=1"},
      {"out of range: ready time", "1 0 0 1 1\n2 2147483648 0 1 1\n", 2,
       "refused: line 2 field 2\nfailed"},
      {"out of range in field 3 is read and dropped", "1 0 -99999999999 1 1\n", 1,
       summary(1, 1, 0, 0) + "n=1"},
      {"out of range id of the line read ahead", "1 0 0 1 1\n-2147483649 0 0 1 1\n", 5,
       "refused: line 2 field 1\nfailed"},
  };
  for (const RecordsCase& c : cases) EXPECT_EQ(read(c.text, c.n).out, c.expected) << c.name;
}

// The task count from the records: every line is read, to the end of the
// file or an empty line, whatever its id; n is the largest id of an accepted
// record, and no early end is told.
TEST(ReadRecords, TaskCountFromTheRecords) {
  const RecordsCase cases[] = {
      {"ids out of order, past an id equal to the header's count", "3 0 0 1 1\n9 0 0 1 1\n2 0 0 1 1\n",
       3, summary(9, 3, 0, 0) + "n=9"},
      {"a skipped record's id does not count, last line or not",
       "4 0 0 1 1\n12 0 0 -1 1\n5 0 0 1 1\n20 0 0 1 -1\n", 0,
       "skipped 1: {12 0 -1 1}\nskipped 2: {20 0 1 -1}\n" + summary(5, 2, 0, 2) + "n=5"},
      {"a line that lacks a field is skipped", "1 0 0 5 1\n2 3\n", 0,
       "skipped 1: {2 3 -1 0}\n" + summary(1, 1, 0, 1) + "n=1"},
      {"the largest id ends nothing", "2147483647 0 0 1 1\n7 0 0 1 1\n", 0,
       summary(2147483647, 2, 0, 0) + "n=2147483647"},
      {"an empty line ends the reading", "1 0 0 1 1\n\n3 0 0 1 1\n", 0, summary(1, 1, 0, 0) + "n=1"},
      {"negative ids only, or no records: n is 0", "-4 0 0 1 1\n", 0, summary(0, 1, 0, 0) + "n=0"},
      {"no records at all", "", 7, summary(0, 0, 0, 0) + "n=0"},
      {"out of range: still refused", "1 0 0 1 1\n2 0 0 1 2147483648\n", 0,
       "refused: line 2 field 5\nfailed"},
  };
  for (const RecordsCase& c : cases) {
    EXPECT_EQ(read(c.text, c.n, TaskCount::kRecords).out, c.expected) << c.name;
  }
}

TEST(ReadRecords, IdIndex) {
  // Duplicates: the last accepted record wins; a skipped one changes nothing.
  Read r = read("1 0 0 1 1\n2 0 0 1 1\n1 0 0 2 1\n2 0 0 -1 1\n3 0 0 1 1\n", 3);
  EXPECT_EQ(index_of(r.table, 1, 3), "1:2 2:1 3:3 ");

  // An id above n and a negative id are accepted and counted; only the first
  // gets an index entry.
  r = read("9 0 0 1 1\n-4 0 0 1 1\n2 0 0 1 1\n", 2);
  EXPECT_EQ(r.out, summary(2, 3, 0, 0) + "n=2");
  EXPECT_EQ(index_of(r.table, -4, -4) + index_of(r.table, 9, 9), "-4:-1 9:0 ");

  // When n rises at an early end, the ids it passes over have no record.
  r = read("1 0 0 1 1\n6 0 0 1 1\n", 2);
  EXPECT_EQ(index_of(r.table, 0, 7), "0:-1 1:0 2:-1 3:-1 4:-1 5:-1 6:1 7:-1 ");

  // Ids far apart: memory follows the records, not the ids.
  r = read("1 0 0 1 1\n2000000000 0 0 1 1\n2147483647 0 0 1 1\n", 2147483647);
  EXPECT_EQ(index_of(r.table, 1, 2) + index_of(r.table, 2000000000, 2000000000) +
                index_of(r.table, 2147483647, 2147483647),
            "1:0 2:-1 2000000000:1 2147483647:2 ");
}

// The details kept on request: field 3, and fields 9 and 12 (words apart at
// white space) of each accepted record, -1 where a line lacks them or holds no
// number in range there; skipped records keep none, and the checked fields
// read as without details.
TEST(ReadRecords, Details) {
  const std::string text =
      "1 0 40 10 2 -1 -1 2 30 -1 -1 7 1\n"     // waited 40, requested 30, user 7
      "2 5 -1 20 1\n"                          // no details
      "3 0 0 -5 1 -1 -1 1 99 -1 -1 8\n"        // skipped
      "4 9 0 50 2 1.5 x 2 60 -1 -1 9\n"        // fields 6 and 7 are no whole numbers
      "5 9 99999999999 50 2 -1 -1 2 99999999999 -1 -1 3\n"  // fields 3 and 9 out of range
      // Padding and tabs that carry fields across words of eight bytes, a
      // fraction in field 5, a control byte inside field 7, and a line that
      // ends in field 12 or before it.
      "6 9 0 50 2.0            -1\t\t-1\x01x   2          45  -1\t -1       11\n"
      "7 9 0 50 2 -1 -1 2 46 -1 -1 12\n"
      "8 9 0 50 2 -1 -1 2 47 -1 -1\n"
      "9 9 0 50 2 -1 -1 2\n";
  LineReader reader;
  reader.open_text(text);
  TaskFileEvents events;
  std::optional<Records> records = read_records(reader, 9, events, RecordFields::kWithDetails);
  ASSERT_TRUE(records);
  const TaskTable& table = records->table;
  ASSERT_TRUE(table.has_details());
  ASSERT_EQ(table.size(), 8);
  std::string seen;
  for (std::int32_t index = 0; index < table.size(); ++index) {
    const RecordDetails& details = table.details(index);
    seen += std::to_string(table[index].id) + ":" + std::to_string(details.wait) + "," +
            std::to_string(details.requested_time) + "," + std::to_string(details.user) + " ";
  }
  EXPECT_EQ(seen, "1:40,30,7 2:-1,-1,-1 4:0,60,9 5:-1,-1,3 6:0,45,11 7:0,46,12 8:0,47,-1 9:0,-1,-1 ");
  EXPECT_EQ(events.text + "n=9", read(text, 9).out);
  EXPECT_FALSE(read(text, 9).table.has_details());
}

}  // namespace
}  // namespace tessivo
