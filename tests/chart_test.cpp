/*
 * Checks how ChartBuilder turns scheduled tasks into rectangles, and when it gives them up for a
 * heat map. Tests call start() with the highest processor and a time span, then add() once per
 * task, and read back rectangles or busy fractions. Two limits matter: above kMaxShapes the
 * rectangles are kept but no longer drawn as shapes, and above kMaxRectangles they are dropped for
 * a HeatMap. Busy time summed over the map must equal what the tasks put in.
 */
#include "chart/chart.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace tessivo {
namespace {

using testing_support::listed;

// Writes each rectangle as task:first-last@start-finish with a space after it, in stored order, so
// one string comparison checks count, order and bounds together.
std::string rects_of(const ChartBuilder& chart) {
  std::string text;
  for (const TaskRect& r : chart.rectangles()) {
    text += std::to_string(r.task_index) + ":" + std::to_string(r.first) + "-" + std::to_string(r.last) +
            "@" + std::to_string(r.start) + "-" + std::to_string(r.finish) + " ";
  }
  return text;
}

// The length is derived from the two ends so that they cannot disagree. Times are plain
// microseconds here, not seconds.
ScheduledTask run(std::int32_t id, std::int32_t start, std::int32_t finish) {
  return {id, 0, finish - start, 0, start, finish};
}

TEST(ChartBuilder, RectanglesAreRunsOfConsecutiveProcessorsWithinTheWindow) {
  ChartBuilder all({});
  all.start(15, 0, 100);
  all.add(0, run(1, 0, 10), listed({7, 3, 1, 2, 5}));  // unsorted
  all.add(1, run(2, 10, 20), listed({4}));              // one processor
  all.add(2, run(3, 20, 20), listed({6, 7}));           // time 0: a line
  EXPECT_EQ(rects_of(all), "0:1-3@0-10 0:5-5@0-10 0:7-7@0-10 1:4-4@10-20 2:6-7@20-20 ");
  EXPECT_EQ(all.first_processor(), 0);
  EXPECT_EQ(all.last_processor(), 15);

  ChartWindow window;
  window.from = 5;
  window.to = 15;
  // A failed parse has to stop the test, since the builder below would otherwise be checked
  // against the wrong rows.
  ASSERT_TRUE(parse_processor_range("2-6", window));
  ChartBuilder part(window);
  part.start(15, 0, 100);
  // Clipping works both ways: processors 1 to 3 become 2 to 3, 7 falls outside, and time 0 to 10
  // becomes 5 to 10.
  part.add(0, run(1, 0, 10), listed({7, 3, 1, 2, 5}));
  part.add(1, run(2, 10, 20), listed({4}));
  part.add(2, run(3, 20, 30), listed({4}));  // after the window
  EXPECT_EQ(rects_of(part), "0:2-3@5-10 0:5-5@5-10 1:4-4@10-15 ");
}

TEST(ChartBuilder, TooManyRectanglesBecomeAHeatMapOfTheSameBusyTime) {
  ChartBuilder chart({});
  chart.start(99, 0, exact_seconds(1000));
  // Every task on processors 0, 2, 4, ..., 98 for 10 s: 50 rectangles a task.
  std::vector<ProcessorRange> even;
  // Leaving out the odd processors keeps any two from joining into one run, so every task costs 50
  // rectangles.
  for (std::int32_t p = 0; p < 100; p += 2) even.push_back({p, p});
  // Integer division plus one gives the smallest count that is sure to pass the limit: a limit of
  // 1000 would give 21 tasks and 1050 rectangles.
  const std::int32_t tasks = static_cast<std::int32_t>(ChartBuilder::kMaxRectangles / 50 + 1);
  for (std::int32_t k = 0; k < tasks; ++k) {
    ScheduledTask task = run(k, 0, 10);
    task.start = exact_seconds(k * 10);
    task.finish = exact_seconds(k * 10 + 10);
    task.duration = task.finish - task.start;
    chart.add(static_cast<std::uint32_t>(k), task, even);
  }
  ASSERT_TRUE(chart.heat_map().has_value());
  EXPECT_TRUE(chart.rectangles().empty());
  // The count goes on after the rectangles themselves are dropped.
  EXPECT_EQ(chart.rectangles_seen(), std::int64_t{tasks} * 50);
  const HeatMap& heat = *chart.heat_map();
  double busy = 0;
  for (std::int32_t g = 0; g < heat.groups(); ++g) {
    for (std::int32_t b = 0; b < heat.buckets_used(); ++b) {
      const std::int64_t group_first = g * heat.group_size();
      // The last group may reach past processor 99 and must count only real ones. With groups of
      // 8, the group from 96 would hold 4.
      const std::int64_t size = std::min<std::int64_t>(99, group_first + heat.group_size() - 1) -
                                group_first + 1;
      busy += heat.fraction(g, b) * static_cast<double>(size * (heat.width() / kMicroseconds));
    }
  }
  // Processor-seconds; the buckets are whole seconds wide.
  EXPECT_EQ(heat.width() % kMicroseconds, 0);
  EXPECT_DOUBLE_EQ(busy, static_cast<double>(tasks) * 50 * 10);
  // The buckets must reach the last finish, even where the tasks run past the span given to
  // start().
  EXPECT_GE(heat.width() * heat.buckets_used(), exact_seconds(std::int64_t{tasks} * 10));
}

TEST(ChartBuilder, KeepsRectanglesUpToTheLimitAndDrawsShapesUpToTheirs) {
  // One processor per task, so one rectangle per task, a microsecond long.
  const auto fill = [](ChartBuilder& chart, std::size_t rectangles) {
    chart.start(9, 0, 1000);
    for (std::size_t k = 0; k < rectangles; ++k) {
      const std::int32_t id = static_cast<std::int32_t>(k) + 1;
      chart.add(static_cast<std::uint32_t>(k), run(id, id, id + 1), listed({id % 10}));
    }
  };
  ChartBuilder shapes({});
  fill(shapes, ChartBuilder::kMaxShapes);
  // The limit is inclusive: exactly kMaxShapes rectangles are still shapes, and no heat map is
  // offered.
  EXPECT_TRUE(shapes.drawn_as_shapes());
  EXPECT_EQ(shapes.shapes_heat_map(), nullptr);

  ChartBuilder canvas({});
  fill(canvas, ChartBuilder::kMaxShapes + 1);
  EXPECT_FALSE(canvas.drawn_as_shapes());
  EXPECT_FALSE(canvas.heat_map().has_value());
  EXPECT_EQ(canvas.rectangles().size(), ChartBuilder::kMaxShapes + 1);
  // The SVG file and the comparison page draw it as a heat map of the same
  // busy time: a processor-microsecond per task.
  const HeatMap* heat = canvas.shapes_heat_map();
  ASSERT_NE(heat, nullptr);
  EXPECT_EQ(canvas.shapes_heat_map(), heat);  // made once
  double busy = 0;
  for (std::int32_t g = 0; g < heat->groups(); ++g) {
    for (std::int32_t b = 0; b < heat->buckets_used(); ++b) {
      // No clipping is needed here, as ten processors get a group each.
      busy += heat->fraction(g, b) * static_cast<double>(heat->group_size() * heat->width());
    }
  }
  // The tolerance is relative because rounding adds up over many small fractions.
  EXPECT_NEAR(busy, static_cast<double>(ChartBuilder::kMaxShapes + 1), 1e-6 * busy);

  ChartBuilder most({});
  fill(most, ChartBuilder::kMaxRectangles);
  EXPECT_FALSE(most.heat_map().has_value());
  EXPECT_EQ(most.rectangles().size(), ChartBuilder::kMaxRectangles);
  // One rectangle beyond the full store is enough to switch to the heat map and empty the list.
  most.add(0, run(1, 1, 2), listed({3}));
  EXPECT_TRUE(most.heat_map().has_value());
  EXPECT_TRUE(most.rectangles().empty());
}

TEST(HeatMap, FractionsAndWidening) {
  HeatMap heat(0, 9, 0, 1);  // ten processors, one group each; buckets of 1
  heat.add(0, 9, 0, 2);      // everything busy for two units
  EXPECT_EQ(heat.fraction(0, 0), 1.0);
  EXPECT_EQ(heat.fraction(9, 1), 1.0);
  EXPECT_EQ(heat.buckets_used(), 2);
  heat.add(3, 3, HeatMap::kBuckets * 3 - 1, HeatMap::kBuckets * 3);  // past the end: widens
  // Width 2 would end at 2 * kBuckets, short of the new finish at 3 * kBuckets, so the width goes
  // to 4. Earlier busy time is merged into the wider buckets.
  EXPECT_EQ(heat.width(), 4);
  EXPECT_EQ(heat.fraction(0, 0), 0.5);  // two of four units
  EXPECT_EQ(heat.fraction(3, (HeatMap::kBuckets * 3 - 1) / 4), 0.25);
}

TEST(ChartWindow, ProcessorRanges) {
  ChartWindow window;
  // The first minus is a sign and the second separates the bounds. That is why "-5" is refused
  // below: it is one negative number with no upper bound. Bounds in falling order, as in "7-3",
  // are refused too.
  EXPECT_TRUE(parse_processor_range("-3-7", window));
  EXPECT_EQ(window.first_processor, -3);
  EXPECT_EQ(window.last_processor, 7);
  for (const char* bad : {"7", "7-3", "a-b", "1-", "-5"}) {
    EXPECT_FALSE(parse_processor_range(bad, window)) << bad;
  }
}

}  // namespace
}  // namespace tessivo
