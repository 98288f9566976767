/*
 * Packs PNG pictures into ImGui's font atlas in two steps around the atlas build. load decodes the
 * files and reserves a rectangle for each, keeping the pixels in pending_; place copies them into
 * the built texture, fills sprites_ and drops the pixels. find has nothing to return until place
 * has run.
 */
#include "platform/render/SpriteAtlas.h"

#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>

namespace tarrow::render {

std::vector<std::string> SpriteAtlas::load(const std::filesystem::path& folder, ImFontAtlas& atlas) {
  std::vector<std::string> faults;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
  if (ec) faults.push_back(folder.string() + ": " + ec.message());
  // Directory order is unspecified; sorting gives the same packing order on each run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
      faults.push_back(file.string() + ": " + stbi_failure_reason());
      continue;
    }
    if (w > kLargestSide || h > kLargestSide) {
      faults.push_back(file.string() + ": larger than " + std::to_string(kLargestSide) + " pixels a side");
    } else {
      Pending p{file.stem().string(), w, h, std::vector<unsigned char>(pixels, pixels + static_cast<size_t>(w) * h * 4)};
      // The rectangle includes the border on both sides: a 64×32 picture reserves 66×34.
      p.rect = atlas.AddCustomRectRegular(w + 2 * kBorder, h + 2 * kBorder);
      pending_.push_back(std::move(p));
    }
    stbi_image_free(pixels);
  }
  return faults;
}

void SpriteAtlas::place(ImFontAtlas& atlas) {
  unsigned char* texture = nullptr;
  int texWidth = 0, texHeight = 0;
  atlas.GetTexDataAsRGBA32(&texture, &texWidth, &texHeight);
  for (Pending& p : pending_) {
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(p.rect);
    // A rectangle that found no room is skipped, so find returns null for that name.
    if (!rect->IsPacked()) continue;
    // Clears the border along with the inside, as the copy below writes only the picture's own
    // pixels.
    for (int y = 0; y < rect->Height; ++y)
      std::memset(texture + (static_cast<size_t>(rect->Y + y) * texWidth + rect->X) * 4, 0, rect->Width * 4u);
    for (int y = 0; y < p.height; ++y)
      std::memcpy(texture + (static_cast<size_t>(rect->Y + kBorder + y) * texWidth + rect->X + kBorder) * 4,
                  p.rgba.data() + static_cast<size_t>(y) * p.width * 4, p.width * 4u);
    Sprite s;
    // The texture coordinates leave the border out.
    s.uvMin = Vec2(static_cast<float>(rect->X + kBorder) / texWidth, static_cast<float>(rect->Y + kBorder) / texHeight);
    s.uvMax = Vec2(static_cast<float>(rect->X + kBorder + p.width) / texWidth,
                   static_cast<float>(rect->Y + kBorder + p.height) / texHeight);
    s.pixels = Vec2(static_cast<float>(p.width), static_cast<float>(p.height));
    sprites_[p.name] = s;
  }
  pending_.clear();
}

const SpriteAtlas::Sprite* SpriteAtlas::find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace tarrow::render
