/*
 * Writes a text through an OutputSet that is told the run's inputs first, so that a clash with one
 * of them comes out of open() before the text is written, and turns each failure into a standard
 * exception.
 */
#include "check_result.h"

#include <cstring>
#include <stdexcept>

#include "io/output_set.h"

namespace tessivo::python {

void write_document(const std::string& path, const std::string& text, const std::string& trace,
                    const std::vector<std::optional<std::string>>& schedules) {
  OutputSet outputs;
  outputs.add_input("the trace", trace);
  for (const std::optional<std::string>& schedule : schedules) {
    // A schedule given without a file has no path that the output could replace.
    if (schedule) outputs.add_input("the schedule", *schedule);
  }
  outputs.add_output("", path);
  if (const std::optional<OutputProblem> problem = outputs.open()) {
    if (problem->kind == OutputProblem::Kind::kClash) throw std::invalid_argument(problem->message);
    throw std::runtime_error(problem->message);
  }
  try {
    outputs.report(0) << text;
    // Reached only when the text went out without an exception.
    outputs.commit();
  } catch (const WriteError& failure) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(failure.error_number));
  } catch (const OutputWriteError& failure) {
    throw std::runtime_error("cannot write " + failure.name + ": " + std::strerror(failure.error_number));
  }
}

}  // namespace tessivo::python
