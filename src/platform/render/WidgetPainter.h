#pragma once
// Draws the widget tree with Dear ImGui, in one of two ways.
//
// On a Canvas, widgets with a RectTransform are drawn where their rectangles are (canvases
// by sorting order, later objects over earlier ones): texts with their rich-text styles,
// images as their colour cut to their fill amount with the sprite's name, buttons, toggles
// and the on-screen touch controls as shapes. Those take the mouse through the EventSystem,
// as a finger would (the shell delivers it); sliders, drop-downs and input fields are ImGui
// controls fitted into their rectangles.
//
// Widget trees without rectangles (screens built before layouts existed, on a canvas or not)
// are laid out as panel windows, one per shown object at the top of the tree, the controls
// as ImGui controls.
//
// Operating an ImGui control does what a test does: click(), tap(), drag(), choose(),
// type(), pointerDown()/pointerUp(), queued and run before the next frame so the game
// hears of it at the same point as any other input.
//
// Widgets under a 3-D object (one that carries a renderer or a collider) with no canvas
// between live in the world: they are drawn where their object stands on screen, as
// nameplates. A canvas is always on screen, wherever it hangs (a character's ping readout).
#include <functional>
#include <string>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/RichText.h"
#include "platform/render/SceneView.h"

struct ImDrawList;
struct ImFont;

namespace tarrow {
class App;
class Component;
class GameObject;
class Graphic;
class InputField;
class Selectable;
class Text;
}  // namespace tarrow

namespace tarrow::render {

/// The faces rich text is drawn in; any left empty falls back to ImGui's own font.
struct RichFonts {
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
  ImFont* large = nullptr;  ///< rasterised big, for texts from `largeFrom` pixels up
  ImFont* largeBold = nullptr;
  float largeFrom = 26.0f;
};

class WidgetPainter {
 public:
  void setFonts(const RichFonts& fonts) { fonts_ = fonts; }

  static constexpr float kPanelMaxWidth = 440.0f;  ///< pixels

  static constexpr float kNameplateReach = 45.0f;  ///< world units: plates farther from the eye are not drawn

  /// Between ImGui::NewFrame and ImGui::Render; `eye` is the camera's position.
  void paint(App& app, const Mat4& viewProjection, const Vec2& windowSize, const Vec3& eye);
  /// Runs the operations queued while painting; call outside the frame.
  void runQueued();
  size_t queuedCount() const { return queued_.size(); }

  struct ScreenRect {
    Vec2 min, max;  ///< window pixels, origin top-left
    Vec2 centre() const { return (min + max) * 0.5f; }
  };
  /// Where a control, text or picture was drawn in the last frame (nothing if it was not drawn).
  std::optional<ScreenRect> drawnRect(const Component* widget) const;

 private:
  struct Style {
    float alpha = 1.0f;
  };
  void paintCanvas(GameObject& container, const std::string& path, const Vec2& windowSize);
  void paintPlaced(GameObject& o, ScreenRect area, float alpha, const Vec2& windowSize);
  void paintControl(Selectable* sel, GameObject& o, float width);
  void paintPanel(GameObject& panel, const std::string& title, const Vec2& windowSize, bool rootItself);
  void nextColumn();
  void paintNode(GameObject& o, Style style, int depth);
  bool paintComponents(GameObject& o, const Style& style);
  void paintNameplates(const std::vector<GameObject*>& worldObjects, const Mat4& viewProjection,
                       const Vec2& windowSize, const Vec3& eye);
  void queue(std::function<void()> action) { queued_.push_back(std::move(action)); }
  ImFont* fontFor(const TextRun& run) const;
  /// Lays out rich text from `origin` (window pixels, top-left), wrapping words at the width
  /// (0: no wrap), and draws it when `draw` is given; returns the size it takes.
  Vec2 layoutRichText(ImDrawList* draw, const Vec2& origin, const std::vector<TextRun>& runs, float wrapWidth,
                      float alpha) const;
  /// The same at the ImGui cursor, which then moves below it; returns where it was drawn.
  ScreenRect drawRichTextHere(const std::vector<TextRun>& runs, float wrapWidth);

  RichFonts fonts_;
  std::vector<std::function<void()>> queued_;
  const InputField* typingIn_ = nullptr;  // the field with the keyboard, compared only
  std::string typed_;                     // what has been typed into it so far
  std::unordered_map<const Component*, ScreenRect> drawn_;
  std::unordered_set<const Graphic*> ownedParts_;  // drawn by their control this frame (labels, fills)
  Vec2 flowCursor_{0.0f};
  float columnWidth_ = 0.0f;
};

}  // namespace tarrow::render
