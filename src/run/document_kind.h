#pragma once

#include <cstdint>

namespace tessivo {

// The documents a run can write. Each has a form for one schedule and, where
// it exists, one for several compared (a single schedule is a comparison of
// one; the documents differ only in what they print). Apart from their
// makers (run_documents.h), so that what asks for a document sees none of
// them.
enum class DocumentKind : std::uint8_t {
  kJson,     // the JSON document; several: the comparison's
  kJobsCsv,  // Batsim's jobs.csv of the lines that passed (one schedule)
  kHtml,     // the page; several: the comparison page
  kSvg,      // the Gantt chart alone (one schedule)
  kSummary,  // the summary for a person; several: a line each and the table
  kTable,    // the table of metrics in a TableForm
};

// What the documents of a run share (run_documents.h).
struct DocumentOptions;

}  // namespace tessivo
