#include "task_file/task_table.h"

#include <map>
#include <random>

#include <gtest/gtest.h>

namespace tessivo {
namespace {

// The index answers like a map from id to the last record carrying it, for
// dense ids (direct lookup) and for ids spread far apart (search) alike.
TEST(TaskTable, IndexMatchesAMapOfLastRecords) {
  for (const std::int32_t id_range : {1000, 2000000000}) {
    std::mt19937 random(id_range);
    std::uniform_int_distribution<std::int32_t> any_id(-50, id_range);
    TaskTable table;
    std::map<std::int32_t, std::int32_t> expected;
    for (std::int32_t index = 0; index < 3000; ++index) {
      const std::int32_t id = any_id(random);
      table.accept({id, 0, 1, 1});
      if (id >= 0) expected[id] = index;
    }
    table.build_index();

    std::map<std::int32_t, std::int32_t> visited;
    std::int32_t previous = -1;
    table.for_each_id(id_range, [&](IdEntry entry) {
      EXPECT_GT(entry.id, previous);  // in increasing order
      previous = entry.id;
      visited[entry.id] = entry.index;
    });
    EXPECT_EQ(visited, expected);
    for (int probe = 0; probe < 20000; ++probe) {
      const std::int32_t id = any_id(random);
      const auto found = expected.find(id);
      EXPECT_EQ(table.find(id), found == expected.end() ? TaskTable::kNoRecord : found->second);
    }
    EXPECT_EQ(table.find(std::int64_t{id_range} + 1), TaskTable::kNoRecord);
  }
}

}  // namespace
}  // namespace tessivo
