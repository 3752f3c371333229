// A result read back from bytes: what decode_result accepts is exactly
// what encode_result writes again, and the outputs made of a result alone
// (its JSON document, a comparison table) take it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "run/schedule_result.h"
#include "text_output/table_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tessivo::ScheduleResult result;
  try {
    result = tessivo::decode_result(bytes);
  } catch (const tessivo::ResultFormatError&) {
    return 0;
  }
  // Written again, it is the same bytes: nothing was lost or changed.
  // (Not ==: a double read from arbitrary bytes may be a NaN.)
  if (tessivo::encode_result(result) != bytes) __builtin_trap();
  (void)tessivo::result_json(result);
  const tessivo::ScheduleResult* const both[] = {&result, &result};
  const std::string labels[] = {"a", "b"};
  (void)tessivo::write_table(tessivo::results_table(both, labels), tessivo::TableForm::kText);
  return 0;
}
