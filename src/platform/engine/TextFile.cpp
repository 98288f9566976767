/*
 * Copies a file's bytes into a string without newline translation; an empty file gives an empty
 * string, not nullopt.
 */
#include "platform/engine/TextFile.h"

#include <fstream>
#include <sstream>

namespace tarrow {

std::optional<std::string> readTextFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarrow
