/*
 * Translates between Pattern values and their names by scanning one table, so a new pattern needs
 * a row there, and a larger array size, to be read and listed.
 */
#include "platform/engine/Renderer.h"

#include <array>
#include <utility>

namespace tarrow {

namespace {

constexpr std::array<std::pair<Pattern, std::string_view>, 6> kPatterns{{
    {Pattern::Solid, "solid"},
    {Pattern::Checker, "checker"},
    {Pattern::Stripes, "stripes"},
    {Pattern::Arrows, "arrows"},
    {Pattern::Dots, "dots"},
    {Pattern::Grid, "grid"},
}};

}  // namespace

std::string_view patternName(Pattern pattern) {
  for (const auto& [p, name] : kPatterns)
    if (p == pattern) return name;
  // A value without a row reads as "solid", while patternNamed() answers nothing.
  return "solid";
}

std::optional<Pattern> patternNamed(std::string_view name) {
  for (const auto& [p, known] : kPatterns)
    if (known == name) return p;
  return std::nullopt;
}

std::string patternNames() {
  std::string out;
  for (const auto& [p, name] : kPatterns) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

}  // namespace tarrow
