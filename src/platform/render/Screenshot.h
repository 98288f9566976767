#pragma once
// Pictures of the window: the back buffer of the frame just drawn (read before the swap),
// written as PNG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarrow::render {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  ///< rows top to bottom, 4 bytes a pixel
};

/// Reads the current GL back buffer.
Picture readBackBuffer(int width, int height);
/// Empty on success, else why the file could not be written.
std::string writePng(const Picture& picture, const std::filesystem::path& file);

}  // namespace tarrow::render
