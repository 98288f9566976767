/*
 * Maps text to an outcome by exact, case-sensitive comparison, leaving the choice of fallback to
 * the caller.
 */
#include "platform/ads/AdOutcome.h"

namespace tarrow {

std::optional<AdOutcome> parseAdOutcome(std::string_view text) {
  if (text == "completed") return AdOutcome::Completed;
  if (text == "skipped") return AdOutcome::Skipped;
  if (text == "failed") return AdOutcome::Failed;
  return std::nullopt;
}

}  // namespace tarrow
