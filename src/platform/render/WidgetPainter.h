#pragma once
// Draws the widget tree as the game's interface, in the look of the style file
// (assets/ui/style.json) with the art of assets/art/.
//
// On a Canvas, widgets with a RectTransform are drawn where their rectangles are (canvases
// by sorting order, later objects over earlier ones): buttons as raised rounded keys with
// their picture and outlined caption (a symbol from the object's name when they have
// neither), pictures as their art, plain colours as rounded cards (with children) or bars
// (cut to their fill amount), texts with their rich-text styles at their size times the
// canvas scale, toggles as switches, sliders as tracks with a knob (a gauge when it cannot be
// moved), drop-downs and input fields as rounded fields, the spin wheel as a wheel of its
// pieces turned to its angle, the on-screen touch controls as round pads. Numbers count to a
// new value when they change. Buttons, toggles and touch controls take the mouse through
// the EventSystem, as a finger would (the shell delivers it).
//
// Widget trees without rectangles (screens not laid out yet, on a canvas or not) are laid
// out as game cards: one per shown object at the top of the tree, flowing in columns, its
// widgets stacked in tree order at a thumb's size, pictures and uncaptioned buttons as tiles.
// A panel that blocks the touches behind it opens over the screens: they dim and its card
// stands in the middle. Operating a control of a card does what a test does: click(), tap(),
// drag(), choose(), type(), pointerDown()/pointerUp(), queued and run before the next frame.
//
// Widgets under a 3-D object (one that carries a renderer or a collider) with no canvas
// between live in the world: they are drawn where their object stands on screen, as
// nameplates. A canvas is always on screen, wherever it hangs (a character's ping readout).
//
// F1 (the shell) lays the developer's inspector over all of it.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/CounterTween.h"
#include "platform/render/FieldTyping.h"
#include "platform/render/GamePen.h"
#include "platform/render/Inspector.h"
#include "platform/render/RichText.h"
#include "platform/render/SceneView.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/UiStyle.h"

struct ImDrawList;
struct ImFontAtlas;

namespace tarrow {
class App;
class Component;
class GameObject;
class Graphic;
class Image;
class InputField;
class Selectable;
class SpinWheel;
class Text;
}  // namespace tarrow

namespace tarrow::render {

class WidgetPainter {
 public:
  static constexpr float kNameplateReach = 45.0f;  ///< world units: plates farther from the eye are not drawn
  static constexpr Vec2 kReferenceScreen{1280.0f, 720.0f};  ///< the style's sizes are pixels on this screen

  WidgetPainter();

  /// Before the font atlas is built: reads the style file of the assets folder, adds its faces
  /// to the atlas and reserves the art's place in it. Empty on success, else what is broken
  /// (the file and the entry). Pictures that cannot be read are listed in artFaults().
  std::string load(const std::filesystem::path& assetsDir, ImFontAtlas& atlas);
  /// Once the atlas is built: the art is copied in.
  void atlasBuilt(ImFontAtlas& atlas) { sprites_.place(atlas); }
  const std::vector<std::string>& artFaults() const { return artFaults_; }
  const UiStyle& style() const { return style_; }
  const SpriteAtlas& sprites() const { return sprites_; }

  /// Between ImGui::NewFrame and ImGui::Render; `eye` is the camera's position, `now` the
  /// App's time in seconds (counters count on it).
  void paint(App& app, const Mat4& viewProjection, const Vec2& windowSize, const Vec3& eye);
  /// Runs the operations queued while painting; call outside the frame.
  void runQueued();

  bool inspectorShown() const { return inspector_; }
  void toggleInspector() { inspector_ = !inspector_; }

  struct ScreenRect {
    Vec2 min, max;  ///< window pixels, origin top-left
    Vec2 centre() const { return (min + max) * 0.5f; }
  };
  /// Where a control, text or picture was drawn in the last frame (nothing if it was not drawn).
  std::optional<ScreenRect> drawnRect(const Component* widget) const;
  /// Captions of the last frame that did not fit their control even at the smallest type size.
  const std::vector<const Text*>& overflowingCaptions() const { return overflowing_; }
  /// Sprite names the game showed that have no art (each is drawn as a plain tile).
  const std::set<std::string>& missingArt() const { return missingArt_; }

 private:
  struct Placing {
    float alpha = 1.0f;
    float canvasScale = 1.0f;  ///< canvas units → pixels
    Color accent;
  };
  void paintCanvas(GameObject& container, const Vec2& windowSize, float canvasScale);
  void paintPlaced(GameObject& o, ScreenRect area, Placing placing, const Vec2& windowSize);
  void placedButton(Selectable& sel, GameObject& o, const ScreenRect& area, const Placing& placing);
  void placedToggle(Selectable& sel, GameObject& o, const ScreenRect& area, const Placing& placing);
  void placedTouch(Selectable& sel, GameObject& o, const ScreenRect& area, const Placing& placing);
  void placedField(Selectable& sel, GameObject& o, const ScreenRect& area, const Placing& placing, int order);
  /// The pointer's side of the fields placed this frame, each in an ImGui window of its own,
  /// for those no later blocking panel covers.
  void touchFields();
  void placedText(Text& text, const ScreenRect& area, const Placing& placing);
  void placedImage(Image& image, GameObject& o, const ScreenRect& area, const Placing& placing);
  /// The wheel of pieces in the box, turned to the wheel's angle, with its pointer on top.
  void paintWheel(ImDrawList* draw, const SpinWheel& wheel, const ScreenRect& area, float alpha);

  void paintCard(GameObject& panel, const Vec2& windowSize, bool rootItself, float canvasScale, bool modal = false);
  /// A panel that opens over the screens: the screen behind dims, the panel's card stands in the middle.
  void paintOverlay(GameObject& panel, const Vec2& windowSize, float canvasScale);
  void cardNode(GameObject& o, float alpha, float width, const Color& accent, bool top);
  void cardComponents(GameObject& o, float alpha, float width, const Color& accent);

  /// Which side of a field control a call does: its look, its ImGui items, or both at once (a card).
  enum class FieldPass { Look, Touch, Both };
  /// A control operated through ImGui (slider, drop-down, input field), fitted into its rectangle.
  void fieldControl(Selectable* sel, GameObject& o, const ScreenRect& area, float alpha, const Color& accent,
                    ImDrawList* draw, FieldPass pass);
  /// A button's face: picture (if any), caption (if any), else a symbol of its name. Parts
  /// with a rectangle of their own stand there, `sink` pixels lower while the key is pressed.
  void buttonFace(ImDrawList* draw, GameObject& o, const ScreenRect& face, float captionPixels, float alpha,
                  float sink = 0.0f);
  /// A picture by sprite name, or a plain tile noted in missingArt() when it has no art.
  void picture(ImDrawList* draw, const std::string& sprite, const Vec2& lo, const Vec2& hi, const Color& tint,
               float alpha, float fill = 1.0f);
  std::string counterText(const Text& text, float& swell);
  Color screenAccent(const GameObject& o) const;

  void paintNameplates(const std::vector<GameObject*>& worldObjects, const Mat4& viewProjection,
                       const Vec2& windowSize, const Vec3& eye);
  void queue(std::function<void()> action) { queued_.push_back(std::move(action)); }
  /// Lays out rich text from `origin` (window pixels, top-left), wrapping words at the width
  /// (0: no wrap), and draws it when `draw` is given; returns the size it takes.
  Vec2 layoutRichText(ImDrawList* draw, const Vec2& origin, const std::vector<TextRun>& runs, float wrapWidth,
                      float alpha) const {
    return pen_.richText(draw, origin, runs, wrapWidth, alpha);
  }

  UiStyle style_;
  InterfaceFonts fonts_;
  SpriteAtlas sprites_;
  GamePen pen_;
  std::vector<std::string> artFaults_;
  CounterTween counters_;
  double now_ = 0.0;
  Vec2 windowSize_{0.0f};  ///< of the frame being painted
  Inspector inspectorView_;
  bool inspector_ = false;

  std::vector<std::function<void()>> queued_;
  FieldTyping typing_;
  std::unordered_map<const Component*, ScreenRect> drawn_;
  std::unordered_set<const Graphic*> ownedParts_;  // drawn by their control this frame (labels, fills)
  std::vector<const Text*> overflowing_;
  std::set<std::string> missingArt_;
  struct CardFit {
    float height = 0.0f;  ///< pixels, scrolled part included
    int widths = 1;       ///< card widths it spans
  };
  std::unordered_map<const GameObject*, CardFit> cardFits_, lastCardFits_;  // this frame's, last frame's
  std::vector<std::pair<GameObject*, float>> overlays_;  // blocking panels, with their canvas scale
  struct PendingField {
    Selectable* control;
    GameObject* object;
    ScreenRect area;
    Placing placing;
    int order;  ///< when it was painted
  };
  std::vector<PendingField> pendingFields_;             // placed this frame, to be reached by the pointer
  std::vector<std::pair<int, ScreenRect>> blockers_;    // touch-blocking panels placed this frame, by order
  int paintOrder_ = 0;
  Vec2 flowCursor_{0.0f};
  float columnWidth_ = 0.0f;
};

}  // namespace tarrow::render
