#pragma once
// The art the game names by sprite: every PNG under the art folder (assets/art/, its name
// without ".png" is the sprite's name), decoded with stb_image and packed into the interface's
// one texture (ImGui's font atlas), so a screen full of pictures costs no extra draw call.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Maths.h"

struct ImFontAtlas;

namespace tarrow::render {

class SpriteAtlas {
 public:
  struct Sprite {
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    Vec2 pixels{0.0f};  ///< the picture's own size
  };

  static constexpr int kLargestSide = 512;  ///< pixels; larger pictures are refused

  /// Reads every picture of the folder and reserves its place in the atlas, before the atlas
  /// is built. Returns one line per picture that could not be used ("FILE: why").
  std::vector<std::string> load(const std::filesystem::path& folder, ImFontAtlas& atlas);
  /// Once the atlas is built (its RGBA pixels exist, the texture is not made yet): copies the
  /// pictures in and works out where each lies.
  void place(ImFontAtlas& atlas);
  /// Nothing when the game names a picture that has no art.
  const Sprite* find(const std::string& name) const;
  size_t size() const { return sprites_.size(); }

 private:
  struct Pending {
    std::string name;
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    int rect = -1;  // the atlas's custom rectangle
  };
  static constexpr int kBorder = 1;  // transparent pixels around each, so neighbours never bleed in

  std::vector<Pending> pending_;
  std::unordered_map<std::string, Sprite> sprites_;
};

}  // namespace tarrow::render
