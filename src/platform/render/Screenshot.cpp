/*
 * Flips GL's bottom-up pixels into a top-down opaque picture and encodes such a picture as a PNG
 * file, making its folder first.
 */
#include "platform/render/Screenshot.h"

#include <stb_image_write.h>

#include <cstring>

#include "platform/render/GlHeaders.h"

namespace tarrow::render {

Picture readBackBuffer(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  p.rgba.resize(bottomUp.size());
  size_t row = static_cast<size_t>(width) * 4;
  // GL's first row is the bottom one: at height 3, output row 0 copies source row 2.
  for (int y = 0; y < height; ++y)
    std::memcpy(p.rgba.data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row);
  for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;  // the window is opaque
  return p;
}

std::string writePng(const Picture& picture, const std::filesystem::path& file) {
  if (picture.width <= 0 || picture.height <= 0) return "nothing was drawn";
  std::error_code ec;
  // A folder that cannot be made is not reported here; the write below then fails and names the
  // file.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4))
    return "cannot write " + file.string();
  return {};
}

}  // namespace tarrow::render
