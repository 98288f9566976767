#pragma once
// How a shown full-screen advert ended.
#include <optional>
#include <string_view>

namespace tarrow {

enum class AdOutcome { Completed, Skipped, Failed };

/// "completed", "skipped" or "failed"; nullopt for anything else.
std::optional<AdOutcome> parseAdOutcome(std::string_view text);

}  // namespace tarrow
