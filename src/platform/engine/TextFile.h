#pragma once
// Authored content (courses, catalogue, prize tables, tips) is read whole before it is parsed.
#include <filesystem>
#include <optional>
#include <string>

namespace tarrow {

/// The whole text of `file`; nothing when it cannot be opened.
std::optional<std::string> readTextFile(const std::filesystem::path& file);

}  // namespace tarrow
