#pragma once
// How a shown full-screen advert ended, and how an initialisation or a load went.
#include <optional>
#include <string>
#include <string_view>

namespace tarrow {

enum class AdOutcome { Completed, Skipped, Failed };

/// The answer to an initialisation or a load: success, or the network's error and message.
struct AdResult {
  bool ok = true;
  std::string error;
  std::string message;
  static AdResult success() { return {}; }
  static AdResult failure(std::string error, std::string message) { return {false, std::move(error), std::move(message)}; }
  bool operator==(const AdResult&) const = default;
};

/// "completed", "skipped" or "failed"; nullopt for anything else.
std::optional<AdOutcome> parseAdOutcome(std::string_view text);

}  // namespace tarrow
