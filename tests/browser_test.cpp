// tessivo-report's pages in a real browser: headless Chromium loads each
// page, runs its script, and the test reads the DOM it ends with and a
// screenshot. Skipped where Chromium is not installed.
//
// TESSIVO_SCREENSHOTS=DIR keeps the screenshots in DIR; the README's picture
// of the example page is made so:
//   TESSIVO_SCREENSHOTS=docs ./build/tests/tessivo_browser_tests --gtest_filter='*Example*'
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "missing_package.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `args` with standard output into `out`; returns the exit status.
int run(const std::vector<std::string>& args, const fs::path& out = "/dev/null") {
  const pid_t pid = fork();
  if (pid == 0) {
    if (freopen(out.c_str(), "w", stdout) == nullptr) _exit(127);
    if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string chromium() {
  if (const char* chosen = std::getenv("TESSIVO_CHROMIUM")) return chosen;
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

// How many times `needle` stands in `text`.
std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// The bytes of a PNG image's pixels (with the filter byte of each row):
// empty when the file is no PNG.
std::string png_pixels(const std::string& png) {
  if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "";
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[k])); };
    const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    if (png.compare(at + 4, 4, "IDAT") == 0) compressed += png.substr(at + 8, length);
    at += 12 + length;
  }
  std::string pixels;
  z_stream stream{};
  inflateInit(&stream);
  stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  char block[1 << 16];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(block);
    stream.avail_out = sizeof block;
    result = inflate(&stream, Z_NO_FLUSH);
    pixels.append(block, sizeof block - stream.avail_out);
  }
  inflateEnd(&stream);
  return pixels;
}

class Browser : public testing::Test {
 protected:
  void SetUp() override {
    browser_ = chromium();
    if (browser_.empty()) GTEST_FAIL() << tessivo::testing_support::missing_package("Chromium", "chromium");
    dir_ = fs::temp_directory_path() / ("tessivo_browser_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void write(const char* name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // tessivo-report with `args`, in the test's folder; returns its status.
  int report(std::vector<std::string> args) {
    args.insert(args.begin(), TESSIVO_REPORT_BINARY);
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    const int status = run(args);
    fs::current_path(here);
    return status;
  }

  std::vector<std::string> chromium_args() const {
    return {"timeout", "120", browser_, "--headless", "--no-sandbox", "--disable-gpu",
            "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + (dir_ / "profile").string(), "--virtual-time-budget=10000"};
  }

  // The DOM of `page` after its scripts ran.
  std::string dom(const std::string& page) {
    std::vector<std::string> args = chromium_args();
    args.push_back("--dump-dom");
    args.push_back("file://" + (dir_ / page).string());
    EXPECT_EQ(run(args, dir_ / "dom.html"), 0);
    return read_file(dir_ / "dom.html");
  }

  // Takes a screenshot of `page` and checks that it is not blank.
  void expect_painted(const std::string& page) {
    const fs::path shot = dir_ / fs::path(page).replace_extension(".png");
    std::vector<std::string> args = chromium_args();
    args.push_back("--screenshot=" + shot.string());
    args.push_back("--window-size=1280,1300");
    args.push_back("file://" + (dir_ / page).string());
    EXPECT_EQ(run(args), 0);
    const std::string pixels = png_pixels(read_file(shot));
    ASSERT_FALSE(pixels.empty()) << page << ": no PNG screenshot";
    const std::set<char> values(pixels.begin(), pixels.end());
    EXPECT_GT(values.size(), 16u) << page << ": the screenshot is blank";
    if (const char* keep = std::getenv("TESSIVO_SCREENSHOTS")) {
      fs::copy_file(shot, fs::path(keep) / ("tessivo-report-" + shot.filename().string()),
                    fs::copy_options::overwrite_existing);
    }
  }

  std::string browser_;
  fs::path dir_;
};

// Four tasks on processors 0 to 4; task 3 takes no time.
const std::string kTrace =
    "; MaxJobs: 4\n; MaxRecords: 4\n; MaxNodes: 4\n; MaxProcs: 4\n"
    "1 0 0 10 2\n2 5 0 20 1\n3 0 0 0 1\n4 100 0 50 2\n";

// Whether the value that follows `at` in `text` (after blanks and an
// opening quote) is an address on the network.
bool remote_value(const std::string& text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '"' || text[at] == '\'')) ++at;
  for (const char* scheme : {"http:", "https:", "//"}) {
    if (text.compare(at, std::string(scheme).size(), scheme) == 0) return true;
  }
  return false;
}

// No source, link or import that reaches the network.
void expect_self_contained(std::string text, const std::string& name) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(text.find("@import"), std::string::npos) << name;
  for (const std::string opening : {"src=", "href=", "url("}) {
    for (std::size_t at = text.find(opening); at != std::string::npos;
         at = text.find(opening, at + 1)) {
      EXPECT_FALSE(remote_value(text, at + opening.size()))
          << name << " refers to the network: " << text.substr(at, 60);
    }
  }
}

// The attributes of the first element that begins with `opening`.
std::string tag(const std::string& text, const std::string& opening) {
  const std::size_t at = text.find(opening);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('>', at) - at);
}

TEST_F(Browser, ExamplePage) {
  write("example.swf", read_file(TESSIVO_SOURCE_DIR "/examples/example.swf"));
  write("example.schedule", read_file(TESSIVO_SOURCE_DIR "/examples/example.schedule"));
  ASSERT_EQ(report({"--html", "example.html", "example.swf", "example.schedule"}), 0);
  const std::string page = read_file(dir_ / "example.html");
  expect_self_contained(page, "example.html");
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"),
            std::string::npos);
  const std::string after = dom("example.html");
  EXPECT_NE(after.find("data-ready=\"1\""), std::string::npos) << "the script did not finish";
  // One rectangle per run of consecutive processors of each task: six here.
  EXPECT_EQ(count(after, "<rect class=\"task"), 6u);
  EXPECT_EQ(count(after, "class=\"violation\""), 0u);
  EXPECT_NE(after.find("<svg class=\"series\" id=\"utilization\""), std::string::npos);
  expect_painted("example.html");
}

TEST_F(Browser, OverlapMarkedInRed) {
  write("trace.swf", kTrace);
  write("schedule.txt", "1 0 10 1 2\n2 5 25 2\n");
  ASSERT_EQ(report({"--html", "overlap.html", "--svg", "overlap.svg", "trace.swf", "schedule.txt"}),
            1);
  const std::string after = dom("overlap.html");
  EXPECT_NE(after.find("data-ready=\"1\""), std::string::npos);
  EXPECT_EQ(count(after, "<rect class=\"task"), 1u);
  // The mark carries the failing task and the processor where it met task 1,
  // and task 1 is outlined.
  EXPECT_NE(after.find("<g class=\"violation\" data-task=\"2\" data-processor=\"2\""),
            std::string::npos);
  EXPECT_NE(after.find("<rect class=\"task conflict\" data-task=\"1\""), std::string::npos);
  expect_painted("overlap.html");

  // The SVG alone: well-formed XML (the browser's XML parser reads it), no
  // script, nothing from the network, and the same mark.
  const std::string svg = read_file(dir_ / "overlap.svg");
  expect_self_contained(svg, "overlap.svg");
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_NE(svg.find("version=\"1.1\""), std::string::npos);
  const std::string parsed = dom("overlap.svg");
  EXPECT_EQ(parsed.find("parsererror"), std::string::npos) << parsed.substr(0, 2000);
  EXPECT_NE(parsed.find("class=\"violation\" data-task=\"2\" data-processor=\"2\""),
            std::string::npos);
}

TEST_F(Browser, EveryViolationListed) {
  write("trace.swf", kTrace);
  write("schedule.txt", "1 0 10 1 2\n2 4 24 1\n3 7 7 9\n2 10 30 1\n");
  ASSERT_EQ(report({"--all", "--html", "all.html", "trace.swf", "schedule.txt"}), 1);
  const std::string after = dom("all.html");
  EXPECT_NE(after.find("data-ready=\"1\""), std::string::npos);
  EXPECT_EQ(count(after, "<rect class=\"task"), 2u);
  // The first violation is marked: a start before the ready time concerns the
  // whole line, so the mark names its first processor.
  EXPECT_NE(after.find("<g class=\"violation\" data-task=\"2\" data-processor=\"1\""),
            std::string::npos);
  EXPECT_EQ(count(after, "<li data-line="), 2u);
  expect_painted("all.html");
}

TEST_F(Browser, ALongScheduleIsDrawnWhereItBelongs) {
  // Over 80 million seconds: past the 2^25 units that the browser's SVG
  // geometry holds. A script added to the page compares where each shape is
  // drawn with where its attributes put it.
  write("long.swf", "; MaxJobs: 3\n; MaxProcs: 2\n1 0 0 40000000 1\n2 0 0 40000000 1\n"
                    "3 0 0 20000000 1\n");
  write("long.txt", "1 0 40000000 0\n2 40000000 80000000 1\n3 60000000 80000000 1\n");
  ASSERT_EQ(report({"--html", "long.html", "long.swf", "long.txt"}), 1);
  std::string page = read_file(dir_ / "long.html");
  const std::string probe = R"(<script>
    const plot = document.getElementById('plot').getBoundingClientRect();
    const box = document.getElementById('gantt').viewBox.baseVal;
    let worst = 0, shapes = 0;
    for (const r of document.querySelectorAll('#gantt rect')) {
      const drawn = r.getBoundingClientRect();
      const x = (Number(r.getAttribute('x')) - box.x) / box.width * plot.width;
      const y = (Number(r.getAttribute('y')) - box.y) / box.height * plot.height;
      worst = Math.max(worst, Math.abs(drawn.left - plot.left - x), Math.abs(drawn.top - plot.top - y));
      shapes++;
    }
    document.body.dataset.probe = shapes + ' shapes, off by ' + Math.round(worst) + ' px';
  </script></body>)";
  page.replace(page.rfind("</body>"), 7, probe);
  write("probed.html", page);
  const std::string after = dom("probed.html");
  // Two tasks and the red mark, each where it belongs (give or take the
  // plot's border of 1 px).
  const std::string body = tag(after, "<body");
  const std::size_t off = body.find("3 shapes, off by ");
  ASSERT_NE(off, std::string::npos) << body;
  EXPECT_LE(std::stoi(body.substr(off + 17)), 2) << body;
}

// A script added before </body> of `name`'s page (written as probed.html)
// that ends by setting data-probe on <body>; returns that text.
std::string probe_text(const std::string& after) {
  const std::string body = tag(after, "<body");
  const std::size_t at = body.find("data-probe=\"");
  if (at == std::string::npos) return "no probe: " + body;
  return body.substr(at + 12, body.find('"', at + 12) - at - 12);
}

// The hit-test of the page, whichever way it draws its tasks: the first task
// found on a grid of points over the chart, then a point rectOf() gives for
// it, where taskAt() must name it again; and the hover there.
const std::string kHitProbe = R"(
    const chart = window.tessivoChart;
    document.getElementById('plot').scrollIntoView();  // points out of the window hit nothing
    const box = document.getElementById('plot').getBoundingClientRect();
    let found = null;
    for (let i = 1; i < 40 && found === null; i++) {
      for (let j = 1; j < 40 && found === null; j++) {
        found = chart.taskAt(box.left + box.width * i / 40, box.top + box.height * j / 40);
      }
    }
    const point = found === null ? null : chart.rectOf(found);
    const again = point ? chart.taskAt(point.x, point.y) : null;
    const outside = chart.taskAt(box.left - 10, box.top - 10);
    const hit = 'found ' + (found !== null) + ', again ' + (again === found) + ', outside ' + outside;
)";

// Hovers task `id` where rectOf() finds it; the probe's text then holds
// #plot's data-hover.
const std::string kHoverProbe = R"(
    function hoverTask(id) {
      document.getElementById('plot').scrollIntoView();
      const point = window.tessivoChart.rectOf(id);
      if (!point) return 'task ' + id + ' not in view';
      const target = document.elementFromPoint(point.x, point.y);
      target.dispatchEvent(new MouseEvent('mousemove', { clientX: point.x, clientY: point.y,
                                                         bubbles: true }));
      return 'hover ' + document.getElementById('plot').dataset.hover + ', outlined ' +
          document.querySelectorAll('#gantt rect.task.hover').length;
    }
)";

TEST_F(Browser, OverlapOpensOnTheViolationWithALegend) {
  // Task 3 runs far later on processors 7 and 12 (two rectangles); task 2's
  // line overlaps task 1 on processor 2.
  write("trace.swf", "; MaxJobs: 3\n; MaxProcs: 20\n1 0 0 10 2\n2 5 0 20 1\n3 0 0 50 2\n");
  write("schedule.txt", "3 400 450 7 12\n1 0 10 1 2\n2 5 25 2\n");
  ASSERT_EQ(report({"--html", "overlap.html", "trace.swf", "schedule.txt"}), 1);
  std::string page = read_file(dir_ / "overlap.html");
  page.replace(page.rfind("</body>"), 7, "<script>" + kHoverProbe + R"(
    const note = () => document.getElementById('focus-note');
    const opened = document.getElementById('view').textContent + ' (' + note().textContent + ')';
    document.getElementById('reset').click();
    const whole = document.getElementById('view').textContent + ', note hidden ' + note().hidden;
    document.body.dataset.probe = opened + '; ' + whole + '; ' + hoverTask(3);
  </script></body>)");
  write("probed.html", page);
  const std::string after = dom("probed.html");
  // The view runs from task 1's start to the line's finish, with a margin
  // of a quarter, over processor 2 and two on each side; Reset shows times 0
  // to 450 and processors 0 to 20. Hovering task 3 outlines both of its
  // rectangles.
  EXPECT_EQ(probe_text(after),
            "time 0 s to 31 s, processors 0 to 4 (Showing the first violation; Reset shows the "
            "whole schedule.); time 0 s to 7 min 30 s (0 to 450 s), processors 0 to 20, note "
            "hidden true; hover 3 2, outlined 2");
  // The legend explains the task colours, the red mark and the black outline.
  const std::size_t legend = after.find("<ul class=\"chart-legend\" id=\"legend\">");
  ASSERT_NE(legend, std::string::npos);
  const std::string items = after.substr(legend, after.find("</ul>", legend) - legend);
  EXPECT_EQ(count(items, "<li>"), 3u) << items;
  EXPECT_NE(items.find("the first violation"), std::string::npos) << items;
  EXPECT_NE(items.find("black outline: task 1"), std::string::npos) << items;
  // Axis titles on the chart and on both plots.
  EXPECT_EQ(count(after, "<div class=\"axis-title\">time</div>"), 3u);
  EXPECT_NE(after.find("<div class=\"axis-title y-title\">processor</div>"), std::string::npos);
  EXPECT_NE(after.find("<div class=\"axis-title y-title\">busy processors / m</div>"),
            std::string::npos);
}

TEST_F(Browser, ALargeScheduleIsDrawnOnACanvas) {
  const fs::path trace = dir_ / "large.swf";
  const fs::path schedule = dir_ / "large.schedule";
  ASSERT_EQ(run({TESSIVO_GEN_SYNTHETIC, "--tasks", "60000", "--procs", "64", "--seed", "3",
                 "--trace", trace.string()}),
            0);
  ASSERT_EQ(run({TESSIVO_SCHEDULE_BINARY, "--policy", "fcfs", "-o", schedule.string(),
                 trace.string()}),
            0);
  // A task whose processors make two runs or more, and its start and finish.
  std::ifstream lines(schedule);
  std::string line;
  std::string id, start, finish;
  int runs = 0;
  while (runs < 2 && std::getline(lines, line)) {
    std::istringstream fields(line);
    fields >> id >> start >> finish;
    runs = 0;
    long previous = -2, p = 0;
    while (fields >> p) {
      if (p != previous + 1) ++runs;
      previous = p;
    }
  }
  ASSERT_GE(runs, 2) << "no task on processors apart";
  ASSERT_EQ(report({"--html", "large.html", trace.string(), schedule.string()}), 0);
  std::string page = read_file(dir_ / "large.html");
  expect_self_contained(page, "large.html");
  EXPECT_EQ(page.find("class=\"note\""), std::string::npos);  // no heat map
  page.replace(page.rfind("</body>"), 7, "<script>" + kHitProbe + kHoverProbe + R"(
    chart.zoomTo({ x: )" + start + R"( - 10, y: 0, w: )" + finish + " - " + start + R"( + 20, h: 65 });
    document.body.dataset.probe = hit + '; ' + hoverTask()" + id + R"();
  </script></body>)");
  write("probed.html", page);
  const std::string after = dom("probed.html");
  EXPECT_NE(after.find("data-ready=\"1\""), std::string::npos);
  EXPECT_EQ(count(after, "<rect class=\"task"), 0u);
  const std::string canvas = tag(after, "<canvas id=\"tasks\"");
  const std::size_t drawn = canvas.find("data-drawn=\"");
  ASSERT_NE(drawn, std::string::npos) << "the tasks were not drawn: " << canvas;
  EXPECT_GT(std::stoi(canvas.substr(drawn + 12)), 0) << canvas;
  EXPECT_EQ(probe_text(after), "found true, again true, outside null; hover " + id + " " +
                                   std::to_string(runs) + ", outlined 0");
  expect_painted("large.html");
}

TEST_F(Browser, AScheduleOfMoreThanAMillionRectanglesAsAHeatMap) {
  const fs::path trace = dir_ / "huge.swf";
  const fs::path schedule = dir_ / "huge.schedule";
  // 2% of the tasks take no time and have no line: 1,025,000 tasks make more
  // than a million rectangles.
  ASSERT_EQ(run({TESSIVO_GEN_SYNTHETIC, "--tasks", "1025000", "--procs", "8", "--max-size", "1",
                 "--max-runtime", "100", "--seed", "3", "--trace", trace.string()}),
            0);
  ASSERT_EQ(run({TESSIVO_SCHEDULE_BINARY, "--policy", "fcfs", "-o", schedule.string(),
                 trace.string()}),
            0);
  ASSERT_EQ(report({"--html", "huge.html", trace.string(), schedule.string()}), 0);
  const std::string page = read_file(dir_ / "huge.html");
  expect_self_contained(page, "huge.html");
  EXPECT_NE(page.find("more than 1000000, so it shows the busy fraction of single processors"),
            std::string::npos);
  EXPECT_NE(page.find("--processors A-B"), std::string::npos);
  const std::string after = dom("huge.html");
  EXPECT_NE(after.find("data-ready=\"1\""), std::string::npos);
  EXPECT_EQ(count(after, "<rect class=\"task"), 0u);
  // The script drew the heat map: groups x buckets.
  const std::string canvas = tag(after, "<canvas id=\"heat\"");
  const std::size_t drawn = canvas.find("data-drawn=\"");
  ASSERT_NE(drawn, std::string::npos) << "the heat map was not drawn: " << canvas;
  EXPECT_GT(std::stoi(canvas.substr(drawn + 12)), 0) << canvas;
  expect_painted("huge.html");

  // A window of it is drawn task by task again.
  ASSERT_EQ(report({"--html", "window.html", "--from", "0", "--to", "20000", "--processors",
                    "0-3", trace.string(), schedule.string()}),
            0);
  EXPECT_GT(count(read_file(dir_ / "window.html"), "<rect class=\"task"), 0u);
}

// The FCFS schedule of a real trace of 79,325 rectangles: drawn task by
// task, and the hit-test finds them. Skipped without the traces.
TEST_F(Browser, ARealTraceShowsItsTasks) {
  const fs::path trace = fs::path(TESSIVO_TRACES_DIR) / "KTH-SP2-log.swf.gz";
  if (!fs::exists(trace)) GTEST_SKIP() << trace << " is absent";
  const fs::path schedule = dir_ / "kth.fcfs";
  ASSERT_EQ(run({TESSIVO_SCHEDULE_BINARY, "--policy", "fcfs", trace.string(), "-o",
                 schedule.string()}),
            0);
  ASSERT_EQ(report({"--html", "kth.html", trace.string(), schedule.string()}), 0);
  std::string page = read_file(dir_ / "kth.html");
  EXPECT_EQ(page.find("class=\"note\""), std::string::npos);  // no heat map
  page.replace(page.rfind("</body>"), 7, "<script>" + kHitProbe +
                                             "document.body.dataset.probe = hit;</script></body>");
  write("probed.html", page);
  const std::string after = dom("probed.html");
  EXPECT_NE(after.find("data-ready=\"1\""), std::string::npos);
  const std::string canvas = tag(after, "<canvas id=\"tasks\"");
  const std::size_t drawn = canvas.find("data-drawn=\"");
  ASSERT_NE(drawn, std::string::npos) << "the tasks were not drawn: " << canvas;
  EXPECT_GT(std::stoi(canvas.substr(drawn + 12)), 10000) << canvas;
  EXPECT_EQ(tag(after, "<canvas id=\"heat\"").find("data-drawn"), std::string::npos);
  EXPECT_EQ(probe_text(after), "found true, again true, outside null");
}

TEST_F(Browser, ComparisonPage) {
  // Three schedules of one trace: two that pass with other start times, and
  // one that fails on its second line.
  write("trace.swf", kTrace);
  write("first.txt", "1 0 10 1 2\n2 10 30 1\n3 7 7 3\n4 100 150 3 4\n");
  write("second.txt", "1 0 10 1 2\n2 5 25 3\n3 0 0 3\n4 120 170 1 2\n");
  write("overlap.txt", "1 0 10 1 2\n2 5 25 2\n");
  ASSERT_EQ(report({"--html", "compare.html", "trace.swf", "first.txt", "second.txt",
                    "overlap.txt"}),
            1);
  std::string page = read_file(dir_ / "compare.html");
  expect_self_contained(page, "compare.html");

  // A script added to the page reads what the browser shows: the Gantt
  // chart on view before and after choosing the third schedule, its view
  // zoomed by the wheel and whole again by a double click, and the second
  // schedule's curves once its legend entry was clicked.
  const std::string probe = R"(<script>
    const shown = () => Array.from(document.querySelectorAll('div.gantt'))
        .filter(g => g.getBoundingClientRect().height > 0).map(g => g.dataset.schedule).join(',');
    const before = shown();
    const choice = document.getElementById('gantt-choice');
    choice.value = '2';
    choice.dispatchEvent(new Event('change'));
    const after = shown();
    const chart = document.querySelector('div.gantt[data-schedule="2"] svg');
    const view = () => document.querySelector('div.gantt[data-schedule="2"] .gantt-view').textContent;
    const whole = view();
    const r = chart.getBoundingClientRect();
    chart.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: r.left + r.width / 4,
        clientY: r.top + r.height / 2, bubbles: true, cancelable: true }));
    const zoomed = view();
    chart.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    document.querySelector('.legend li[data-schedule="1"]').click();
    const curves = Array.from(document.querySelectorAll('svg.plot path[data-schedule="1"]'));
    const hidden = curves.filter(c => getComputedStyle(c).display === 'none').length;
    document.body.dataset.probe = 'gantt ' + before + ' then ' + after + '; ' + whole +
        ', zoomed ' + zoomed + ', whole ' + (view() === whole) + '; hidden ' + hidden + ' of ' +
        curves.length;
  </script></body>)";
  page.replace(page.rfind("</body>"), 7, probe);
  write("probed.html", page);
  const std::string after = dom("probed.html");
  EXPECT_NE(after.find("data-ready=\"1\""), std::string::npos) << "the script did not finish";
  // A curve per schedule in each of the four plots over time and
  // distributions, and the differences of the second and third.
  for (const std::string k : {"0", "1", "2"}) {
    EXPECT_EQ(count(after, "data-schedule=\"" + k + "\" d=\"M"), k == "0" ? 4u : 5u) << k;
  }
  EXPECT_EQ(count(after, "<path class=\"dots"), 2u);
  EXPECT_EQ(count(after, "<li data-schedule="), 3u + 1u);  // the legend, and the overlap's message
  EXPECT_NE(after.find("<g class=\"violation\" data-task=\"2\" data-processor=\"2\""),
            std::string::npos);
  // The overlap's chart spans times 0 to 25: a notch of the wheel a quarter
  // of the way across shows 0.8 of it, from 1.25 to 21.25. The second
  // schedule has five curves: four plots and the differences.
  EXPECT_NE(tag(after, "<body").find("data-probe=\"gantt 0 then 2; time 0 s to 25 s, processors 0 "
                                     "to 4, zoomed time 1 s to 21 s, processors 0 to 4, whole "
                                     "true; hidden 5 of 5\""),
            std::string::npos)
      << tag(after, "<body");
  expect_painted("compare.html");
}

// A script added to a page that reads what it shows of times: the labels
// of the time axis, the tooltip of task 4, the text of the view and the
// note, into the body's data-probe.
const char* const kTimeProbe = R"(<script>
    const labels = Array.from(document.querySelectorAll('#x-axis text')).map(t => t.textContent);
    document.getElementById('plot').scrollIntoView();
    const point = window.tessivoChart.rectOf(4);
    document.elementFromPoint(point.x, point.y).dispatchEvent(
        new MouseEvent('mousemove', { bubbles: true, clientX: point.x, clientY: point.y }));
    document.body.dataset.probe = 'axis ' + labels.join('|') + '; tip ' +
        document.getElementById('tooltip').textContent.replace(/\n/g, '|') + '; view ' +
        document.getElementById('view').textContent + '; note ' +
        document.getElementById('time-note').textContent;
  </script></body>)";

TEST_F(Browser, TimesAreDatesWhenTheTraceGivesItsStart) {
  // KTH-SP2's start, 1996-09-23 14:00:31 in Stockholm: the axis reads times
  // of day at 30-second steps with the date below the first; the tooltip,
  // the view and the SVG read dates too.
  write("trace.swf", "; UnixStartTime: 843480031\n; TimeZoneString: Europe/Stockholm\n" + kTrace);
  write("schedule.txt", "1 0 10 1 2\n2 10 30 1\n3 7 7 3\n4 100 150 3 4\n");
  ASSERT_EQ(report({"--html", "dates.html", "--svg", "dates.svg", "trace.swf", "schedule.txt"}), 0);
  std::string page = read_file(dir_ / "dates.html");
  page.replace(page.rfind("</body>"), 7, kTimeProbe);
  write("probed.html", page);
  const std::string probe = probe_text(dom("probed.html"));
  EXPECT_EQ(probe,
            "axis 14:01:00|Mon 23 Sep 1996|14:01:30|14:02:00|14:02:30|14:03:00; "
            "tip task 4|ready 1996-09-23 14:02:11 (100 s)|start 1996-09-23 14:02:11 (100 s)|"
            "finish 1996-09-23 14:03:01 (150 s)|width 2|processors 3-4; "
            "view time 1996-09-23 14:00:31 to 1996-09-23 14:03:01 (0 to 150 s), processors 0 "
            "to 4; note Times are Europe/Stockholm local time, from the trace's UnixStartTime "
            "(843480031 at time 0).");
  expect_painted("probed.html");
  const std::string svg = read_file(dir_ / "dates.svg");
  EXPECT_NE(svg.find(">14:01:00</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Mon 23 Sep 1996</text>"), std::string::npos);
  EXPECT_NE(svg.find(">time (Europe/Stockholm)</text>"), std::string::npos);
}

TEST_F(Browser, TimesAreDurationsWithoutTheTracesStart) {
  write("trace.swf", kTrace);
  write("schedule.txt", "1 0 10 1 2\n2 10 30 1\n3 7 7 3\n4 100 150 3 4\n");
  ASSERT_EQ(report({"--html", "durations.html", "trace.swf", "schedule.txt"}), 0);
  std::string page = read_file(dir_ / "durations.html");
  page.replace(page.rfind("</body>"), 7, kTimeProbe);
  write("probed.html", page);
  const std::string probe = probe_text(dom("probed.html"));
  EXPECT_EQ(probe,
            "axis 0|30 s|1 min|1 min 30 s|2 min|2 min 30 s; "
            "tip task 4|ready 1 min 40 s (100 s)|start 1 min 40 s (100 s)|"
            "finish 2 min 30 s (150 s)|width 2|processors 3-4; "
            "view time 0 s to 2 min 30 s (0 to 150 s), processors 0 to 4; "
            "note Times are durations from the trace's time 0: its header gives no "
            "UnixStartTime above 0.");
}

// A Batsim jobs.csv whose times have fractions: the page draws them where
// they are, and the tooltip gives each time's seconds exactly.
TEST_F(Browser, TimesWithFractionsShowThem) {
  write("trace.swf", kTrace);
  write("out_jobs.csv",
        "job_id,starting_time,finish_time,allocated_resources,final_state\n"
        "1,0.000000,10.000000,1-2,COMPLETED_SUCCESSFULLY\n"
        "2,10.500000,30.500000,1,COMPLETED_SUCCESSFULLY\n"
        "4,100.250000,150.250000,3-4,COMPLETED_SUCCESSFULLY\n");
  ASSERT_EQ(report({"--html", "fractions.html", "--svg", "fractions.svg", "trace.swf", "out_jobs.csv"}), 0);
  std::string page = read_file(dir_ / "fractions.html");
  page.replace(page.rfind("</body>"), 7, kTimeProbe);
  write("probed.html", page);
  // The chart spans 150.25 s, a little over what 30-second ticks fit.
  EXPECT_EQ(probe_text(dom("probed.html")),
            "axis 0|1 min|2 min; "
            "tip task 4|ready 1 min 40 s (100 s)|start 1 min 40 s (100.25 s)|"
            "finish 2 min 30 s (150.25 s)|width 2|processors 3-4; "
            "view time 0 s to 2 min 30 s (0 to 150 s), processors 0 to 4; "
            "note Times are durations from the trace's time 0: its header gives no "
            "UnixStartTime above 0.");
  expect_painted("probed.html");
  const std::string svg = read_file(dir_ / "fractions.svg");
  EXPECT_NE(svg.find(">2 min</text>"), std::string::npos);
}

}  // namespace
