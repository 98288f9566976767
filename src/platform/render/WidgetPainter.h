#pragma once
// Draws the widget tree with Dear ImGui. Every shown object at the top of a screen canvas
// (a root object holding widgets) is a panel window; inside it texts are drawn with their
// rich-text styles, images as their colour (cut to their fill amount) with the sprite's name,
// and buttons, toggles, sliders, drop-downs, input fields and on-screen touch controls as
// ImGui controls. Operating a control does what a test does: click(), tap(), drag(),
// choose(), type(), pointerDown()/pointerUp(), queued and run before the next frame so
// the game hears of it at the same point as any other input.
//
// Widgets under a 3-D object (one that carries a renderer or a collider) live in the world:
// they are drawn where their object stands on screen, as nameplates.
#include <functional>
#include <string>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/RichText.h"
#include "platform/render/SceneView.h"

struct ImFont;

namespace tarrow {
class App;
class Component;
class GameObject;
class InputField;
class Text;
}  // namespace tarrow

namespace tarrow::render {

class WidgetPainter {
 public:
  static constexpr float kPanelMaxWidth = 440.0f;  ///< pixels

  /// Between ImGui::NewFrame and ImGui::Render.
  void paint(App& app, const Mat4& viewProjection, const Vec2& windowSize);
  /// Runs the operations queued while painting; call outside the frame.
  void runQueued();
  size_t queuedCount() const { return queued_.size(); }

  struct ScreenRect {
    Vec2 min, max;  ///< window pixels, origin top-left
    Vec2 centre() const { return (min + max) * 0.5f; }
  };
  /// Where a control or picture was drawn in the last frame (nothing if it was not drawn).
  std::optional<ScreenRect> drawnRect(const Component* widget) const;

 private:
  struct Style {
    float alpha = 1.0f;
  };
  void paintPanel(GameObject& panel, const std::string& title, const Vec2& windowSize, bool rootItself);
  void paintNode(GameObject& o, Style style, int depth);
  bool paintComponents(GameObject& o, const Style& style);
  void paintNameplates(const std::vector<GameObject*>& worldObjects, const Mat4& viewProjection,
                       const Vec2& windowSize);
  void queue(std::function<void()> action) { queued_.push_back(std::move(action)); }

  std::vector<std::function<void()>> queued_;
  const InputField* typingIn_ = nullptr;  // the field with the keyboard, compared only
  std::string typed_;                     // what has been typed into it so far
  std::unordered_map<const Component*, ScreenRect> drawn_;
  std::unordered_set<const Text*> labels_;                     // texts drawn as a control's label this frame
  Vec2 flowCursor_{0.0f};
  float columnWidth_ = 0.0f;
};

/// Draws rich text at the cursor, wrapping words at the given width (pixels; 0: no wrap), and
/// moves the cursor below it.
void drawRichText(const std::vector<TextRun>& runs, float wrapWidth, float alpha = 1.0f);

}  // namespace tarrow::render
