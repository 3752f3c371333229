#include "task_file/header.h"

#include <string>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// Reads the header of `text`; returns what was written, then either
// "m=<m> n=<n> next=[<the line it left unread>]" or "failed".
std::string read(const std::string& text) {
  LineReader reader;
  reader.open_text(text);
  Report out;
  const auto header = read_header(reader, "t.swf", out);
  out.flush();
  if (!header) return out.text() + "failed";
  return out.text() + "m=" + std::to_string(header->m) + " n=" + std::to_string(header->n) +
         " next=[" + std::string(reader.next_or_empty()) + "]";
}

struct HeaderCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(ReadHeader, Cases) {
  const std::string keys = "; MaxJobs: 10\n; MaxNodes: 4\n";
  const HeaderCase cases[] = {
      {"blanks and tabs between words", ";\t MaxProcs:\t\t64\n" + keys + "1 2\n",
       "Warning: MaxNodes=4 different than MaxProcs=64 choosing 64 as processor number\n"
       "m=64 n=10 next=[1 2]"},
      {"key right after the semicolon: no third word", ";MaxProcs: 64\n" + keys + "1\n",
       "Warning: MaxNodes=4 different than MaxProcs=0 choosing 4 as processor number\n"
       "m=4 n=10 next=[1]"},
      {"value right after the colon: no third word", "; MaxProcs:64\n" + keys + "1\n",
       "Warning: MaxNodes=4 different than MaxProcs=0 choosing 4 as processor number\n"
       "m=4 n=10 next=[1]"},
      {"a word before the key: third word is no number", "; the MaxProcs: 64\n" + keys + "1\n",
       "Warning: MaxNodes=4 different than MaxProcs=0 choosing 4 as processor number\n"
       "m=4 n=10 next=[1]"},
      {"key inside a longer word", "; xMaxProcs: 4\n" + keys + "1\n", "m=4 n=10 next=[1]"},
      {"other letter case is no key", "; maxprocs: 4\n" + keys + "1\n",
       "can't find  MaxProcs in file t.swfheader \nfailed"},
      {"two keys on one line take its third word", "; MaxProcs: 64 MaxNodes: 128\n; MaxJobs: 3\n",
       "m=64 n=3 next=[]"},
      {"jobs, records, nodes, procs: warnings at the second key of each pair",
       "; MaxJobs: 1000\n; MaxRecords: 900\n; MaxNodes: 64\n; MaxProcs: 128\n; x\n2 3\n",
       "Warning: MaxRecords=900 different than MaxJobs=1000 choosing 900 as task number\n"
       "Warning: MaxNodes=64 different than MaxProcs=128 choosing 128 as processor number\n"
       "m=128 n=900 next=[2 3]"},
      {"records after the keys are complete is never examined",
       "; MaxJobs: 10\n; MaxNodes: 4\n; MaxProcs: 4\n; MaxRecords: 5\n7\n", "m=4 n=10 next=[7]"},
      {"equal values give no warning", "; MaxJobs: 5\n; MaxRecords: 5\n; MaxNodes: 8\n; MaxProcs: 8\n1\n",
       "m=8 n=5 next=[1]"},
      {"negative values are taken as they are", "; MaxJobs: -3\n; MaxNodes: -1\n; MaxProcs: -2\n",
       "Warning: MaxNodes=-1 different than MaxProcs=-2 choosing -1 as processor number\n"
       "m=-1 n=-3 next=[]"},
      {"empty line before the keys are complete", "; MaxJobs: 10\n\n; MaxNodes: 4\n; MaxProcs: 4\n",
       "can't find  MaxProcs in file t.swfheader \nfailed"},
      {"line beginning with a blank", " ; MaxJobs: 10\n",
       "can't find  MaxProcs  MaxJobsin file t.swfheader \nfailed"},
      {"empty file", "", "can't find  MaxProcs  MaxJobsin file t.swfheader \nfailed"},
      {"empty line after the comments hides the records", keys + "; MaxProcs: 4\n;\n\n1 0 0 1 1\n",
       "m=4 n=10 next=[]"},
      {"without MaxNodes every comment line is read for keys, up to the first record",
       "; MaxProcs: 8\n; MaxJobs: 10\n; x\n; MaxRecords: 9\n3 4\n",
       "Warning: MaxRecords=9 different than MaxJobs=10 choosing 9 as task number\n"
       "m=8 n=9 next=[3 4]"},
      {"out of range value", "; MaxProcs: -2147483649\n",
       "line 1 of the task file: field 3 is out of range\nfailed"},
      {"out of range value on a line without a key is never read",
       "; Note: 99999999999\n" + keys + "; MaxProcs: 4\n1\n", "m=4 n=10 next=[1]"},
  };
  for (const HeaderCase& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace tessivo
