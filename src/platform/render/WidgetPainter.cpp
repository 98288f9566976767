/*
 * Draws the game's widgets with ImGui and turns pointer input into queued actions. paint walks the
 * objects once a frame: canvases at their rectangles, widgets without rectangles as cards,
 * blocking panels over those, and plates at world objects. A control that draws its own caption
 * and pictures notes them in ownedParts_, so the walk does not draw them again, and drawn widgets
 * leave their rectangle in drawn_ for drawnRect. load must succeed before the first paint. Actions
 * wait in queued_ until runQueued, so handlers do not change the objects during the walk.
 */
#include "platform/kit/FollowCamera.h"
#include "platform/render/WidgetPainter.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/App.h"
#include "platform/engine/Renderer.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchJoystick.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpinWheel.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tarrow::render {

namespace {

// Faces are rasterised at two sizes; anything between is scaled from the nearer one.
constexpr float kSmallRaster = 22.0f, kLargeRaster = 56.0f;  // pixels
constexpr unsigned kChevronDown = 0xf078;                    // the icon font's "open" arrow
constexpr float kPi = 3.14159265f;

ImVec2 im(const Vec2& v) { return ImVec2(v.x, v.y); }

bool isWidget(const Component* c) {
  return dynamic_cast<const Graphic*>(c) || dynamic_cast<const Selectable*>(c);
}

// Searches the object and everything below it, stopping at inactive objects. A disabled widget
// still counts here; whether a card has anything to show is decided later by showsSomething.
bool holdsWidgets(const GameObject& o) {
  if (!o.activeInHierarchy()) return false;
  for (auto& c : o.components())
    if (!c->isDestroyed() && isWidget(c.get())) return true;
  for (auto* child : o.transform().children())
    if (holdsWidgets(*child)) return true;
  return false;
}

// The object itself or anything above it with a Renderer or Collider makes it part of the world,
// and its widgets then become a nameplate instead of a card.
bool isWorldObject(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->transform().parent())
    if (p->getComponent<Renderer>() || p->getComponent<Collider>()) return true;
  return false;
}

// The first component of the type that is active and enabled, passing over disabled ones; null
// when there is none.
template <class T>
T* shownComponent(GameObject& o) {
  for (auto* c : o.getComponents<T>())
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

// A rectangle in screen pixels (origin bottom-left, y up) in window pixels (origin top-left).
WidgetPainter::ScreenRect fromScreen(const Rect& r, const Vec2& windowSize) {
  // Flipping y swaps the ends: in a window 720 high, a rectangle from y 20 to 60 becomes 660 to
  // 700, so the old maximum gives the new minimum.
  return {Vec2(r.min.x, windowSize.y - r.max.y), Vec2(r.max.x, windowSize.y - r.min.y)};
}

// A panel that opens over the screens: its picture stops the touches behind it.
bool isBlockingPanel(GameObject& o) {
  for (auto* image : o.getComponents<Image>())
    if (image->isActiveAndEnabled() && image->blocksTouches()) return true;
  return false;
}

// Looks at the pointer alone and knows nothing of what lies on top. It only drives the pressed
// look of a placed button; no click is queued from it.
bool pressedAt(const WidgetPainter::ScreenRect& area) {
  ImVec2 m = ImGui::GetIO().MousePos;
  return ImGui::IsMouseDown(0) && m.x >= area.min.x && m.x <= area.max.x && m.y >= area.min.y && m.y <= area.max.y;
}

}  // namespace

WidgetPainter::WidgetPainter() : pen_(style_, fonts_, sprites_) {}

// Returns an empty text on success, else the first fault. A style file that fails leaves the
// current style in place. Must run before the atlas is built, since it adds faces and reserves the
// sprites' rectangles.
std::string WidgetPainter::load(const std::filesystem::path& assetsDir, ImFontAtlas& atlas) {
  std::filesystem::path file = assetsDir / "ui" / "style.json";
  UiStyleResult loaded = loadUiStyle(file);
  if (!loaded.error.empty()) return loaded.error;
  style_ = std::move(loaded.style);
  const ImWchar* latin = atlas.GetGlyphRangesDefault();  // Latin-1: every letter of Portuguese
  // Static because ImGui keeps the pointer and reads the range when the atlas is built, after this
  // function has returned. Icon glyphs exist only for codes in this range; the zero ends the list.
  static const ImWchar kIconRange[] = {0xf000, 0xf2ff, 0};
  std::string missing;
  // Reports the first missing file only, but goes on through the other faces. The file is tested
  // beforehand so the message can name the style entry it came from.
  auto face = [&](const std::string& entry, const std::string& path, float pixels, const ImWchar* ranges) -> ImFont* {
    if (!std::filesystem::exists(path)) {
      if (missing.empty()) missing = file.string() + ": entry \"fonts." + entry + "\": no font file " + path;
      return nullptr;
    }
    return atlas.AddFontFromFileTTF(path.c_str(), pixels, nullptr, ranges);
  };
  fonts_.body = face("body", style_.fonts.body, kSmallRaster, latin);  // the first face is ImGui's default
  fonts_.bodyLarge = face("body", style_.fonts.body, kLargeRaster, latin);
  fonts_.bold = face("bodyBold", style_.fonts.bodyBold, kSmallRaster, latin);
  fonts_.boldLarge = face("bodyBold", style_.fonts.bodyBold, kLargeRaster, latin);
  fonts_.title = face("title", style_.fonts.title, kSmallRaster, latin);
  fonts_.titleLarge = face("title", style_.fonts.title, kLargeRaster, latin);
  fonts_.icons = face("icons", style_.fonts.icons, kSmallRaster, kIconRange);
  fonts_.iconsLarge = face("icons", style_.fonts.icons, kLargeRaster, kIconRange);
  // Halfway between the two rasters: (22 + 56) / 2 = 39 pixels.
  fonts_.largeFrom = (kSmallRaster + kLargeRaster) * 0.5f;
  if (!missing.empty()) return missing;
  atlas.TexDesiredWidth = 2048;
  // Pictures that cannot be used do not fail the load; their messages are kept in artFaults_ and
  // the painter draws a plain tile in their place.
  artFaults_ = sprites_.load(assetsDir / "art", atlas);
  return {};
}

Color WidgetPainter::screenAccent(const GameObject& o) const { return style_.accent(o.name()); }

// One frame from start to end. The smaller of the two window ratios is the scale, so the layout
// fits both ways: 2400x1080 gives min(1.5, 1.875) = 1.5. The order below is also the drawing order
// within a draw list, and several steps depend on lists that earlier ones filled: touchFields on
// the blockers of all canvases, the overlays on panels met in canvases and cards.
void WidgetPainter::paint(App& app, const Mat4& viewProjection, const Vec2& windowSize, const Vec3& eye) {
  // The style is written for 1280x720; a wider screen (a phone's 2400x1080) scales by its height.
  pen_.scale = std::min(windowSize.y / kReferenceScreen.y, windowSize.x / kReferenceScreen.x);
  windowSize_ = windowSize;
  now_ = app.time();
  // From here on everything belongs to this frame alone, so drawnRect answers for the latest paint
  // only.
  ownedParts_.clear();
  drawn_.clear();
  overflowing_.clear();
  overlays_.clear();
  // Last frame's card sizes move to lastCardFits_ while this frame's are gathered anew. A card
  // that is not drawn for one frame drops out and starts again at its first width.
  lastCardFits_ = std::exchange(cardFits_, {});
  flowCursor_ = Vec2(pen_.px(style_.spacing.gap));
  columnWidth_ = 0.0f;
  std::vector<GameObject*> worldObjects;
  // Canvases first, lowest sorting order first so higher ones are drawn over them. A canvas
  // is always on screen, even one a character carries (its on-screen ping).
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : app.findObjectsOfType<Canvas>()) {
    const GameObject* parent = canvas->gameObject().transform().parent();
    if (!parent || !parent->getComponentInParent<Canvas>()) canvases.push_back(canvas);  // nested: with its outer one
  }
  // The sort is stable, so canvases of the same order keep the sequence in which they were found
  // instead of flickering over each other.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  paintOrder_ = 0;
  // paintOrder_ runs on across the canvases, which lets a panel on a later canvas cover a field on
  // an earlier one.
  for (Canvas* canvas : canvases) paintCanvas(canvas->gameObject(), windowSize, canvas->scaleFactor());
  touchFields();

  for (GameObject* root : app.world().objects()) {
    // Only roots are visited here; their children are handled below, each as a card of its own.
    if (root->isDestroyed() || root->transform().parent() || !holdsWidgets(*root)) continue;
    if (isWorldObject(*root)) {
      worldObjects.push_back(root);
      continue;
    }
    if (root->getComponent<Canvas>()) continue;  // laid out by its rectangles
    bool ownWidgets = false;
    for (auto& c : root->components()) ownWidgets = ownWidgets || (!c->isDestroyed() && isWidget(c.get()));
    // A root's own widgets make one card without its children, since those get their own cards in
    // the loop that follows.
    if (ownWidgets) paintCard(*root, windowSize, true, 1.0f);
    for (GameObject* child : root->transform().children()) {
      // A child with a canvas anywhere below it is left to the canvas pass above.
      if (child->isDestroyed() || !holdsWidgets(*child) || child->getComponentInChildren<Canvas>(true)) continue;
      if (isWorldObject(*child)) worldObjects.push_back(child);
      else if (isBlockingPanel(*child)) overlays_.emplace_back(child, 1.0f);
      else paintCard(*child, windowSize, false, 1.0f);
    }
  }
  // The player the camera follows is the one looking: their own plate would only hide them.
  std::erase_if(worldObjects, [&](const GameObject* root) {
    // Only the followed object itself is taken out; a listed object that merely contains the
    // target keeps its plate.
    for (const FollowCamera* follow : app.findObjectsOfType<FollowCamera>())
      if (follow->isActiveAndEnabled() && follow->target() == root) return true;
    return false;
  });
  // Panels that open over the screens come last: the screen behind dims, the panel stands
  // in the middle (a panel may open another, which joins the list).
  for (size_t i = 0; i < overlays_.size(); ++i) paintOverlay(*overlays_[i].first, windowSize, overlays_[i].second);
  // Plates go into ImGui's background list, which is drawn behind its windows. They therefore lie
  // over the canvas pictures, but under cards and overlays, although they are painted last.
  paintNameplates(worldObjects, viewProjection, windowSize, eye);
  counters_.endFrame();
  if (inspector_) inspectorView_.paint(app, windowSize);
}

void WidgetPainter::paintCanvas(GameObject& container, const Vec2& windowSize, float canvasScale) {
  // Under a canvas, what has a rectangle is placed by it; a part with no rectangle anywhere
  // down to the canvas (a screen not laid out yet) becomes a card.
  for (GameObject* child : container.transform().children()) {
    // Four cases follow, tried in order: a rectangle of its own is placed by it, rectangles
    // further down mean another step into the tree, a blocking panel waits for the overlay pass,
    // and any other widgets become a card. The canvas scale is handed on in each of them.
    if (child->isDestroyed() || !child->activeInHierarchy()) continue;
    if (child->getComponent<RectTransform>())
      paintPlaced(*child, {Vec2(0.0f), windowSize}, Placing{1.0f, canvasScale, screenAccent(*child)}, windowSize);
    else if (child->getComponentInChildren<RectTransform>()) paintCanvas(*child, windowSize, canvasScale);
    else if (holdsWidgets(*child) && isBlockingPanel(*child)) overlays_.emplace_back(child, canvasScale);
    else if (holdsWidgets(*child)) paintCard(*child, windowSize, false, canvasScale);
  }
}

// ---------------------------------------------------------------------------------------------
// Widgets at their rectangles

void WidgetPainter::paintPlaced(GameObject& o, ScreenRect area, Placing placing, const Vec2& windowSize) {
  // Paints an object, then its children over it. `area` and `placing` are copies, so what changes
  // here reaches the children but not the siblings.
  if (o.isDestroyed() || !o.activeInHierarchy()) return;
  // Group opacities multiply down the tree: a group of 0.5 inside another of 0.5 shows its widgets
  // at 0.25. Near zero the whole branch is dropped, its touch fields and blockers included.
  for (auto* group : o.getComponents<CanvasGroup>())
    if (group->isActiveAndEnabled()) placing.alpha *= group->alpha();
  if (placing.alpha <= 0.001f) return;
  // An object without a rectangle of its own passes its parent's through.
  if (auto* rt = o.getComponent<RectTransform>()) area = fromScreen(rt->screenRect(), windowSize);
  // Numbers objects in drawing order, a higher number lying on top. touchFields compares these
  // numbers to find out whether a panel covers a field.
  int order = ++paintOrder_;
  if (isBlockingPanel(o)) blockers_.emplace_back(order, area);
  // With a control on the object, its pictures and texts are not drawn one by one: the control's
  // own painter decides what becomes of them.
  Selectable* control = shownComponent<Selectable>(o);
  if (!control)
    for (auto& owned : o.components()) {
      Component* c = owned.get();
      if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      // A control higher up may already have drawn this part on its face. Parents are painted
      // before their children, so the mark in ownedParts_ is there in time.
      if (auto* image = dynamic_cast<Image*>(c)) {
        if (!ownedParts_.count(image)) placedImage(*image, o, area, placing);
      } else if (auto* text = dynamic_cast<Text*>(c)) {
        if (!ownedParts_.count(text)) placedText(*text, area, placing);
      }
    }
  // Buttons, toggles and touch controls have painters of their own; what is left (sliders,
  // dropdowns, input fields) goes to placedField, the only one that needs `order`.
  if (control) {
    if (dynamic_cast<Toggle*>(control)) placedToggle(*control, o, area, placing);
    else if (dynamic_cast<TouchButton*>(control) || dynamic_cast<TouchJoystick*>(control))
      placedTouch(*control, o, area, placing);
    else if (dynamic_cast<Button*>(control)) placedButton(*control, o, area, placing);
    else placedField(*control, o, area, placing, order);
  }
  if (auto* wheel = shownComponent<SpinWheel>(o)) paintWheel(ImGui::GetBackgroundDrawList(), *wheel, area, placing.alpha);
  for (GameObject* child : o.transform().children()) paintPlaced(*child, area, placing, windowSize);
}

void WidgetPainter::placedImage(Image& image, GameObject& o, const ScreenRect& area, const Placing& placing) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  Color colour = image.color();
  // A sprite is drawn as a picture. A plain colour is a panel's background when it is full and has
  // children, and otherwise a bar filled from the left: an amount of 0.25 on a box 200 wide fills
  // 50. Clear colours draw nothing, but the rectangle is recorded all the same.
  if (!image.sprite().empty()) {
    picture(draw, image.sprite(), area.min, area.max, colour, placing.alpha, image.fillAmount());
  } else if (colour.a > 0.01f) {
    if (!o.transform().children().empty() && image.fillAmount() >= 1.0f) {
      pen_.card(draw, area.min, area.max, colour, placing.alpha);  // a panel's background
    } else {
      float h = area.max.y - area.min.y;
      float filled = area.min.x + (area.max.x - area.min.x) * image.fillAmount();
      draw->AddRectFilled(im(area.min), ImVec2(filled, area.max.y), toImColor(colour, placing.alpha),
                          std::min(h * 0.5f, pen_.px(style_.radius.field)));
    }
  }
  drawn_[&image] = area;
}

// Returns the text to show now and how far it is swollen while its number counts. A text with
// markup would lose its tags in the count, so it comes back unchanged with a swell of 0.
std::string WidgetPainter::counterText(const Text& text, float& swell) {
  swell = 0.0f;
  std::string plain = text.plainText();
  if (plain != text.text()) return text.text();  // styled texts are shown as written
  CounterTween::Shown shown = counters_.show(&text, plain, now_, style_.counter.seconds);
  swell = shown.swell;
  return shown.text;
}

void WidgetPainter::placedText(Text& text, const ScreenRect& area, const Placing& placing) {
  if (text.text().empty()) return;
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  float swell = 0.0f;
  std::string shown = counterText(text, swell);
  // A full swell of 1 makes the text 30% larger: font size 20 on a canvas scaled by 1.5 goes from
  // 30 to 39 pixels.
  float size = static_cast<float>(text.fontSize()) * placing.canvasScale * (1.0f + 0.3f * swell);
  auto runs = parseRichText(shown, text.color(), size);
  float w = area.max.x - area.min.x, h = area.max.y - area.min.y;
  // Without a draw list richText only measures. The width is 4 less than the box because the text
  // is drawn 2 pixels in from the left and must keep 2 on the right; both calls have to use the
  // same width or the lines would break differently.
  Vec2 extent = pen_.richText(nullptr, Vec2(0.0f), runs, w - 4.0f, 1.0f);
  // A text that fits stands at its vertical alignment in its box; a longer one starts at the top.
  float room = h - extent.y, y = area.min.y + 1.0f;
  if (room > 0.0f) {
    float down = text.verticalAlignment() == Text::VerticalAlignment::Top      ? 0.0f
                 : text.verticalAlignment() == Text::VerticalAlignment::Bottom ? 1.0f
                                                                               : 0.5f;
    y = area.min.y + room * down;
  }
  float across = text.alignment() == Text::Alignment::Center  ? 0.5f
                 : text.alignment() == Text::Alignment::Right ? 1.0f
                                                              : 0.0f;
  // Only a text larger than its box is cut to it: every cut is a draw call of its own.
  bool cut = extent.y > h || extent.x > w;
  // Widens the cut by the outline, so that letters at the box's edge keep theirs.
  float edge = pen_.px(style_.outline.caption) + 1.0f;
  if (cut) draw->PushClipRect(ImVec2(area.min.x - edge, area.min.y - edge), ImVec2(area.max.x + edge, area.max.y + edge), true);
  pen_.richText(draw, Vec2(area.min.x + 2.0f, y), runs, w - 4.0f, placing.alpha, across);
  if (cut) draw->PopClipRect();
  drawn_[&text] = area;
}

// Draws the sprite stretched to the given box, partly when `fill` is below 1. Without art it notes
// the name in missingArt_ and draws a square tile of 90% of the shorter side, so a box of 100×60
// gets one of 54 pixels.
void WidgetPainter::picture(ImDrawList* draw, const std::string& sprite, const Vec2& lo, const Vec2& hi,
                            const Color& tint, float alpha, float fill) {
  if (pen_.sprite(draw, sprite, lo, hi, tint, alpha, fill)) return;
  // No art by that name: a plain tile in the picture's place (the name is never shown).
  missingArt_.insert(sprite);
  float side = std::min(hi.x - lo.x, hi.y - lo.y);
  Vec2 c = (lo + hi) * 0.5f;
  draw->AddRectFilled(ImVec2(c.x - side * 0.45f, c.y - side * 0.45f), ImVec2(c.x + side * 0.45f, c.y + side * 0.45f),
                      toImColor(mix(style_.palette.card, Color::white(), 0.3f), alpha * 0.8f), side * 0.2f);
}

namespace {

// How far across its box a text's lines stand: 0 left, 0.5 centred, 1 right.
float acrossOf(const Text& text) {
  switch (text.alignment()) {
    case Text::Alignment::Center: return 0.5f;
    case Text::Alignment::Right: return 1.0f;
    default: return 0.0f;
  }
}

}  // namespace

// Draws what stands on a button: pictures, badges, caption, or a symbol when it has none of these.
// All pictures below the button are marked as owned, but only the one text chosen as caption;
// further texts are left to the walk over the children. `sink` is how far the face has moved down
// while pressed.
void WidgetPainter::buttonFace(ImDrawList* draw, GameObject& o, const ScreenRect& face, float captionPixels,
                               float alpha, float sink) {
  Text* caption = nullptr;
  // The first shown text that is not empty once its markup is gone is the caption.
  for (Text* t : o.getComponentsInChildren<Text>())
    if (t->isActiveAndEnabled() && !t->plainText().empty()) {
      caption = t;
      break;
    }
  // A part the screen file placed on the button (a child with a rectangle of its own) stands
  // there, moving down with the face when pressed; the others are laid out on the face.
  auto ownPlace = [&](const Component& part) -> std::optional<ScreenRect> {
    // A part on the button's own object has no place of its own, since its rectangle is the button
    // itself.
    auto* rt = &part.gameObject() != &o ? part.gameObject().getComponent<RectTransform>() : nullptr;
    if (!rt) return std::nullopt;
    ScreenRect r = fromScreen(rt->screenRect(), windowSize_);
    r.min.y += sink;
    r.max.y += sink;
    return r;
  };
  std::vector<Image*> pictures;
  for (Image* i : o.getComponentsInChildren<Image>()) {
    ownedParts_.insert(i);
    if (!i->isActiveAndEnabled()) continue;
    if (auto place = ownPlace(*i); place && i->sprite().empty()) {  // a plain colour placed on the key: a badge
      if (i->color().a > 0.01f) {
        // Half the shorter side as the corner radius makes the badge a circle or a pill.
        float round = std::min(place->max.x - place->min.x, place->max.y - place->min.y) * 0.5f;
        draw->AddRectFilled(im(place->min), im(place->max), toImColor(i->color(), alpha), round);
        draw->AddRect(im(place->min), im(place->max), toImColor(style_.palette.buttonEdge, alpha), round, 0,
                      pen_.px(style_.outline.field));
        drawn_[i] = *place;
      }
      continue;
    }
    if (i->sprite().empty()) continue;
    if (auto place = ownPlace(*i)) {
      picture(draw, i->sprite(), place->min, place->max, i->color(), alpha, i->fillAmount());
      drawn_[i] = *place;
    } else {
      // Pictures without their own rectangle are gathered first, because their layout depends on
      // which is last and on whether there is a caption.
      pictures.push_back(i);
    }
  }
  float w = face.max.x - face.min.x, h = face.max.y - face.min.y;
  float pad = pen_.px(style_.outline.button) + 2.0f;
  Vec2 lo(face.min.x + pad, face.min.y + pad), hi(face.max.x - pad, face.max.y - pad);
  if (!pictures.empty()) {
    // The last picture (the one on top) is what the button shows; those under it (a lock)
    // are badges on its corner.
    Image* main = pictures.back();
    Vec2 pLo = lo, pHi = hi;
    // Beside a caption the picture is a square at the left, limited by both height and width: a
    // face of 200×60 with an iconScale of 0.5 gives min(30, 80) = 30 pixels. `lo.x` then moves
    // past it, which leaves the rest of the face to the caption.
    if (caption) {
      float side = std::min(h * style_.button.iconScale, w * 0.4f);
      pLo = Vec2(lo.x + pad, (face.min.y + face.max.y - side) * 0.5f);
      pHi = pLo + Vec2(side);
      lo.x = pHi.x + pad;
    }
    picture(draw, main->sprite(), pLo, pHi, main->color(), alpha, main->fillAmount());
    drawn_[main] = {pLo, pHi};
    float badge = std::min(w, h) * 0.4f;
    for (size_t i = 0; i + 1 < pictures.size(); ++i) {
      Vec2 bLo(face.max.x - badge - pad * 0.5f, face.min.y + pad * 0.5f);
      picture(draw, pictures[i]->sprite(), bLo, bLo + Vec2(badge), pictures[i]->color(), alpha);
      drawn_[pictures[i]] = {bLo, bLo + Vec2(badge)};
    }
  }
  if (caption) {
    ownedParts_.insert(caption);
    float swell = 0.0f;
    std::string shown = counterText(*caption, swell);
    // When the shown text is the caption's own, its plain form is drawn, so no markup appears on
    // the button; while a number counts, the text in between is drawn instead.
    std::string plain = shown == caption->text() ? caption->plainText() : shown;
    ScreenRect box{lo, hi};
    float across = 0.5f;
    if (auto place = ownPlace(*caption)) {
      box = *place;
      across = acrossOf(*caption);
    }
    // A box that still starts at `lo` is the face itself, where the caption may take 62% of the
    // height; in a rectangle of its own it may take 90%. A face box 50 high limits a caption to 31
    // pixels before the swell, which adds up to a quarter.
    float size = std::min(captionPixels, (box.max.y - box.min.y) * (box.min == lo ? 0.62f : 0.9f)) *
                 (1.0f + 0.25f * swell);
    // A caption the pen reports as not fitting is listed in overflowing_.
    if (!pen_.caption(draw, plain, box.min, box.max, size, caption->color(), alpha, across))
      overflowing_.push_back(caption);
    drawn_[caption] = box;
  } else if (pictures.empty()) {
    bool placedArt = false;
    // drawn_ holds this frame's widgets only, so this finds out whether a picture or badge was
    // already drawn at its own place. If so, the button needs no symbol.
    for (Image* i : o.getComponentsInChildren<Image>()) placedArt = placedArt || drawn_.count(i);
    if (!placedArt)
      pen_.symbol(draw, style_.symbolFor(o.name()), face.centre(), std::min(w, h) * 0.5f, style_.palette.ink, alpha);
  }
}

void WidgetPainter::placedButton(Selectable& sel, GameObject& o, const ScreenRect& area, const Placing& placing) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  bool live = sel.canOperate();
  Image* own = shownComponent<Image>(o);
  Color fill = placing.accent;
  bool body = true;
  // The button's own plain picture tells its colour: nearly clear means no body at all, white
  // means that no colour was chosen and the accent stays, and any other colour replaces the
  // accent. A picture with a sprite is left to buttonFace.
  if (own && own->sprite().empty()) {
    if (own->color().a < 0.05f) body = false;  // an invisible touch area: only its face is drawn
    else if (own->color() != Color::white()) fill = own->color();
  }
  // A button that cannot operate does not look pressed, even with the pointer on it.
  bool pressed = live && pressedAt(area);
  if (body) pen_.button(draw, area.min, area.max, fill, pressed, live, placing.alpha);
  ScreenRect face = area;
  if (pressed) {
    float sink = pen_.px(style_.shadow.offset) * 0.6f;
    face.min.y += sink;
    face.max.y += sink;
  }
  // The distance is passed along as well as the moved face, because parts with their own
  // rectangles do not follow the face by themselves. The caption is at least the style's size and
  // grows with the canvas scale.
  buttonFace(draw, o, face, std::max(pen_.px(style_.type.caption), 14.0f * placing.canvasScale), placing.alpha,
             face.min.y - area.min.y);
  drawn_[&sel] = area;
}

void WidgetPainter::placedToggle(Selectable& sel, GameObject& o, const ScreenRect& area, const Placing& placing) {
  auto& toggle = static_cast<Toggle&>(sel);
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  // The switch is at most 40 style pixels high and 1.8 times as wide, at the left and centred in
  // height: an area 60 high at scale 1 gets a switch of 72×40, starting 10 below the top.
  float h = std::min(area.max.y - area.min.y, pen_.px(40.0f));
  float w = h * 1.8f;
  Vec2 lo(area.min.x + 2.0f, (area.min.y + area.max.y - h) * 0.5f), hi = lo + Vec2(w, h);
  float a = placing.alpha * (sel.canOperate() ? 1.0f : 0.5f);
  pen_.shadow(draw, lo, hi, h * 0.5f, a);
  draw->AddRectFilled(im(lo), im(hi), toImColor(toggle.isOn() ? style_.palette.good : style_.palette.off, a), h * 0.5f);
  draw->AddRect(im(lo), im(hi), toImColor(style_.palette.buttonEdge, a), h * 0.5f, 0, pen_.px(style_.outline.field));
  // The knob stays inside the outline with one pixel to spare.
  float r = h * 0.5f - pen_.px(style_.outline.field) - 1.0f;
  ImVec2 knob(toggle.isOn() ? hi.x - h * 0.5f : lo.x + h * 0.5f, lo.y + h * 0.5f);
  draw->AddCircleFilled(knob, r, toImColor(style_.palette.knob, a), 24);
  draw->AddCircle(knob, r, toImColor(style_.palette.buttonEdge, a), 24, pen_.px(2.0f));
  // Only a label without a rectangle is set beside the switch. One that has its own is left
  // unmarked, and paintPlaced draws it when it reaches the child.
  if (Text* label = o.getComponentInChildren<Text>(); label && !label->gameObject().getComponent<RectTransform>()) {
    ownedParts_.insert(label);
    auto runs = parseRichText(label->text(), label->color(), std::max(pen_.px(style_.type.body),
                                                                       label->fontSize() * placing.canvasScale));
    Vec2 extent = pen_.richText(nullptr, Vec2(0.0f), runs, 0.0f, 1.0f);
    pen_.richText(draw, Vec2(hi.x + pen_.px(style_.spacing.gap), area.centre().y - extent.y * 0.5f), runs, 0.0f, a);
  }
  drawn_[&sel] = area;
}

void WidgetPainter::placedTouch(Selectable& sel, GameObject& o, const ScreenRect& area, const Placing& placing) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  Vec2 c = area.centre();
  float radius = std::min(area.max.x - area.min.x, area.max.y - area.min.y) * 0.5f;
  float a = placing.alpha;
  unsigned edge = toImColor(style_.palette.buttonEdge, a * 0.9f);
  float rim = pen_.px(style_.outline.button);
  if (auto* touch = dynamic_cast<TouchButton*>(&sel)) {
    bool pressed = touch->isPressed();
    Image* art = shownComponent<Image>(o);
    if (art) ownedParts_.insert(art);
    // Still recorded in drawn_, so the area can be found although nothing of it is seen.
    if (art && art->sprite().empty() && art->color().a < 0.05f) {  // an invisible tap area over what it covers
      drawn_[&sel] = area;
      return;
    }
    // Pressed, the pad sinks onto its shadow and grows a little brighter.
    float lift = pressed ? 0.0f : pen_.px(4.0f);
    // The shadow stays 4 style pixels below the centre. At rest the lift cancels that offset and
    // the pad stands on the centre; pressed, the lift is 0 and the pad lies right on its shadow.
    draw->AddCircleFilled(ImVec2(c.x, c.y + pen_.px(4.0f)), radius, toImColor(style_.palette.shadow, a), 40);
    Vec2 top(c.x, c.y + pen_.px(4.0f) - lift);
    // Art is asked for beforehand, so a pad whose sprite is missing gets a disc with a symbol
    // rather than the plain tile that `picture` would draw.
    if (art && !art->sprite().empty() && pen_.hasArt(art->sprite())) {
      float r = pressed ? radius * 0.94f : radius;
      pen_.sprite(draw, art->sprite(), top - Vec2(r), top + Vec2(r), pressed ? Color::white() : Color{0.92f, 0.92f, 0.92f, 1.0f}, a);
    } else {
      draw->AddCircleFilled(im(top), radius, toImColor(placing.accent, a * (pressed ? 0.95f : 0.75f)), 40);
      draw->AddCircle(im(top), radius, edge, 40, rim);
      pen_.symbol(draw, style_.symbolFor(touch->buttonName), top, radius * 0.8f, style_.palette.ink, a);
    }
  } else if (auto* stick = dynamic_cast<TouchJoystick*>(&sel)) {
    if (Image* art = shownComponent<Image>(o)) ownedParts_.insert(art);
    draw->AddCircleFilled(im(c), radius, toImColor(style_.palette.dim, a * 0.6f), 48);
    draw->AddCircle(im(c), radius, toImColor(style_.palette.ink, a * 0.8f), 48, rim);
    Vec2 v = stick->value();
    // The stick's y points up and the screen's down, hence the minus. At a value of length 1 the
    // knob's centre is 0.55 of the radius out and its edge 0.55 + 0.4 = 0.95, still inside the
    // ring.
    ImVec2 knob(c.x + v.x * radius * 0.55f, c.y - v.y * radius * 0.55f);
    draw->AddCircleFilled(ImVec2(knob.x, knob.y + pen_.px(3.0f)), radius * 0.4f, toImColor(style_.palette.shadow, a), 32);
    draw->AddCircleFilled(knob, radius * 0.4f, toImColor(placing.accent, a), 32);
    draw->AddCircle(knob, radius * 0.4f, edge, 32, rim);
  }
  drawn_[&sel] = area;
}

void WidgetPainter::placedField(Selectable& sel, GameObject& o, const ScreenRect& area, const Placing& placing,
                                int order) {
  // Its look goes into the screen's own list now, in drawing order; the pointer reaches it
  // once the canvas is painted, unless a panel drawn later covers it.
  fieldControl(&sel, o, area, placing.alpha, placing.accent, ImGui::GetBackgroundDrawList(), FieldPass::Look);
  // A slider that is not interactable is only a gauge. It gets no touch window, which would
  // otherwise take the pointer from whatever lies beneath it.
  auto* slider = dynamic_cast<Slider*>(&sel);
  if (!slider || slider->interactable()) pendingFields_.push_back({&sel, &o, area, placing, order});
}

// Puts an unseen ImGui window over each waiting field, so that ImGui handles the pointer and the
// keyboard there. Runs once all canvases are painted, because only then are all blockers known.
void WidgetPainter::touchFields() {
  for (const PendingField& f : pendingFields_) {
    // Covered means that a blocking panel with a higher order overlaps the field at all, even in
    // part; sharing just an edge does not count. The field keeps its look but gets no input this
    // frame.
    bool covered = std::any_of(blockers_.begin(), blockers_.end(), [&](const std::pair<int, ScreenRect>& b) {
      return b.first > f.order && b.second.min.x < f.area.max.x && f.area.min.x < b.second.max.x &&
             b.second.min.y < f.area.max.y && f.area.min.y < b.second.max.y;
    });
    if (covered) continue;
    ImGui::SetNextWindowPos(im(f.area.min));
    ImGui::SetNextWindowSize(im(f.area.max - f.area.min));
    // The window has to match the field exactly. ImGui's own padding and smallest window size
    // would make it larger than a small field and catch touches beside it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    // The control's address makes the name, so ImGui sees the same window each frame and keeps its
    // focus and its open popup.
    ImGui::Begin(("##control" + std::to_string(reinterpret_cast<uintptr_t>(f.control))).c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove);
    ImGui::PushID(f.control);
    fieldControl(f.control, *f.object, f.area, f.placing.alpha, f.placing.accent, ImGui::GetWindowDrawList(),
                 FieldPass::Touch);
    ImGui::PopID();
    ImGui::End();
    ImGui::PopStyleVar(3);
  }
  // Both lists are filled while the canvases are painted and used up here; left in place, they
  // would carry old pointers into the next frame.
  pendingFields_.clear();
  blockers_.clear();
}

// Draws a slider, dropdown or input field, handles its input, or does both at once. On a canvas
// the two halves run apart, Look into the background list and Touch inside the field's own window;
// a card asks for Both. Each half must come to the same layout from `area`, or touches would miss
// what is seen.
void WidgetPainter::fieldControl(Selectable* sel, GameObject& o, const ScreenRect& area, float alpha,
                                 const Color& accent, ImDrawList* draw, FieldPass pass) {
  const bool look = pass != FieldPass::Touch, touch = pass != FieldPass::Look;
  Vec2 size = area.max - area.min;
  const auto& p = style_.palette;
  // Queued actions run after the walk, when the control may be gone. They ask the Ref again and do
  // nothing if it does not give a control of the expected kind.
  Ref<Selectable> ref(sel);
  bool live = sel->canOperate();
  float edgeWidth = pen_.px(style_.outline.field);
  float radius = std::min(pen_.px(style_.radius.field), size.y * 0.5f);
  if (auto* slider = dynamic_cast<Slider*>(sel)) {
    // The picture below a slider is its fill, drawn in its colour up to the value.
    Image* fill = nullptr;
    for (auto* image : o.getComponentsInChildren<Image>())
      if (&image->gameObject() != &o) {
        fill = image;
        break;
      }
    // Marks the slider's pictures, or the walk would draw its fill a second time as a panel or
    // bar.
    for (auto* image : o.getComponentsInChildren<Image>()) ownedParts_.insert(image);
    float span = slider->maxValue() - slider->minValue();
    // Minimum 0, maximum 10 and value 2.5 give 0.25. Equal limits would divide by zero and count
    // as empty.
    float fraction = span > 0.0f ? std::clamp((slider->value() - slider->minValue()) / span, 0.0f, 1.0f) : 0.0f;
    Color fillColour = fill ? fill->color() : accent;
    if (!slider->interactable()) {
      // A slider the player cannot move is a gauge (a notice's countdown, the experience bar).
      drawn_[sel] = area;
      if (!look) return;
      float r = size.y * 0.5f;
      draw->AddRectFilled(im(area.min), im(area.max), toImColor(p.track, alpha * 0.85f), r);
      if (fraction > 0.0f)
        draw->AddRectFilled(im(area.min), ImVec2(area.min.x + size.x * fraction, area.max.y), toImColor(fillColour, alpha), r);
      draw->AddRect(im(area.min), im(area.max), toImColor(p.cardEdge, alpha), r, 0, std::min(edgeWidth, size.y * 0.25f));
    } else {
      if (touch) {
        ImGui::SetCursorScreenPos(im(area.min));
        ImGui::InvisibleButton("##slider", im(Vec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f))));
        // While it is held, the slider follows the pointer, also outside the area, where `t` is
        // clamped. `fraction` is set at once because the queued drag takes effect only later; with
        // Both, the knob is drawn at the pointer in this same frame.
        if (ImGui::IsItemActive() && live) {
          float t = std::clamp((ImGui::GetIO().MousePos.x - area.min.x) / std::max(size.x, 1.0f), 0.0f, 1.0f);
          float v = slider->minValue() + t * span;
          fraction = t;
          queue([ref, v] {
            if (auto* s = dynamic_cast<Slider*>(ref.get())) s->drag(v);
          });
        }
      }
      drawn_[sel] = area;
      if (!look) return;
      // The track is set in by the knob's radius on both sides, so the knob stays within the area
      // at either end.
      float knobR = size.y * 0.42f;
      float trackH = std::min(size.y * 0.4f, pen_.px(18.0f));
      Vec2 lo(area.min.x + knobR, area.centre().y - trackH * 0.5f), hi(area.max.x - knobR, area.centre().y + trackH * 0.5f);
      draw->AddRectFilled(im(lo), im(hi), toImColor(p.track, alpha), trackH * 0.5f);
      float knobX = lo.x + (hi.x - lo.x) * fraction;
      draw->AddRectFilled(im(lo), ImVec2(knobX, hi.y), toImColor(fillColour, alpha), trackH * 0.5f);
      draw->AddRect(im(lo), im(hi), toImColor(p.cardEdge, alpha), trackH * 0.5f, 0, edgeWidth * 0.7f);
      ImVec2 knob(knobX, area.centre().y);
      draw->AddCircleFilled(ImVec2(knob.x, knob.y + pen_.px(3.0f)), knobR, toImColor(p.shadow, alpha), 28);
      draw->AddCircleFilled(knob, knobR, toImColor(p.knob, alpha), 28);
      draw->AddCircle(knob, knobR, toImColor(p.cardEdge, alpha), 28, edgeWidth);
    }
    drawn_[sel] = area;
    return;
  }
  auto fieldBox = [&] {
    pen_.shadow(draw, area.min, area.max, radius, alpha * 0.6f);
    draw->AddRectFilled(im(area.min), im(area.max), toImColor(live ? p.field : mix(p.field, p.disabled, 0.5f), alpha), radius);
    draw->AddRect(im(area.min), im(area.max), toImColor(p.cardEdge, alpha), radius, 0, edgeWidth);
  };
  // At most 60% of the field's height, so the text also fits a low field.
  float textPixels = std::min(pen_.px(style_.type.body) * 1.1f, size.y * 0.6f);
  ImFont* font = pen_.fontFor(TextRun{"", p.fieldInk, textPixels});
  if (auto* dropdown = dynamic_cast<Dropdown*>(sel)) {
    const auto& options = dropdown->options();
    int chosen = dropdown->value();
    // A value outside the options shows an empty text instead of reading past the list.
    std::string shown = chosen >= 0 && chosen < static_cast<int>(options.size()) ? options[chosen] : "";
    if (look) {
      fieldBox();
      draw->AddText(font, textPixels, ImVec2(area.min.x + pen_.px(12.0f), area.centre().y - textPixels * 0.55f),
                    toImColor(p.fieldInk, alpha), shown.c_str());
      Vec2 arrow(area.max.x - size.y * 0.5f, area.centre().y);
      draw->AddCircleFilled(im(arrow), size.y * 0.32f, toImColor(accent, alpha), 24);
      pen_.symbol(draw, kChevronDown, arrow, size.y * 0.34f, p.ink, alpha);
    }
    drawn_[sel] = area;
    if (!touch) return;
    // ImGui does not accept an invisible button of zero size, hence the minimum of 1 pixel each
    // way.
    ImGui::SetCursorScreenPos(im(area.min));
    ImGui::BeginDisabled(!live);
    if (ImGui::InvisibleButton("##open", im(Vec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)))))
      ImGui::OpenPopup("##options");
    ImGui::EndDisabled();
    ImGui::SetNextWindowPos(ImVec2(area.min.x, area.max.y + 2.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(size.x, 0.0f), ImVec2(std::max(size.x, 200.0f), 1e4f));
    // The popup is a window of its own and takes its look from these pushes; the counts in the
    // pops below must match them.
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImGui::ColorConvertU32ToFloat4(toImColor(p.field)));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(toImColor(p.fieldInk)));
    ImGui::PushStyleColor(ImGuiCol_Header, ImGui::ColorConvertU32ToFloat4(toImColor(accent)));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImGui::ColorConvertU32ToFloat4(toImColor(mix(accent, p.field, 0.5f))));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(toImColor(p.cardEdge)));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, radius);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, edgeWidth);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pen_.px(8.0f), pen_.px(8.0f)));
    if (ImGui::BeginPopup("##options")) {
      ImGui::PushFont(font);
      for (int i = 0; i < static_cast<int>(options.size()); ++i)
        if (ImGui::Selectable((options[i] + "##" + std::to_string(i)).c_str(), i == chosen, 0,
                              ImVec2(0.0f, std::max(pen_.px(36.0f), ImGui::GetFontSize() * 1.4f))))
          queue([ref, i] {
            if (auto* d = dynamic_cast<Dropdown*>(ref.get())) d->choose(i);
          });
      ImGui::PopFont();
      ImGui::EndPopup();
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(5);
  } else if (auto* field = dynamic_cast<InputField*>(sel)) {
    // The field being typed in keeps its own buffer; the others show the game's text.
    std::string buffer = typing_.shown(*field);
    bool typing = typing_.typing(*field);
    // The text drawn in the Look half and the frame padding of the text field use the same inset,
    // so the words do not jump when typing starts.
    float inset = pen_.px(12.0f);
    if (look) {
      fieldBox();
      if (!typing) {  // while typed in, the text field below shows the text with its cursor
        ImVec4 clip(area.min.x + inset * 0.5f, area.min.y, area.max.x - inset * 0.5f, area.max.y);
        draw->AddText(font, textPixels, ImVec2(area.min.x + inset, area.centre().y - textPixels * 0.5f),
                      toImColor(p.fieldInk, alpha), buffer.c_str(), nullptr, 0.0f, &clip);
      }
    }
    drawn_[sel] = area;
    if (!touch) return;
    ImGui::SetCursorScreenPos(im(area.min));
    ImGui::PushFont(font);
    float fontHeight = ImGui::GetFontSize();
    // Centres the line in height: a field 48 high with a font of 22 gets 13 above and below. The
    // frame itself is made clear, as fieldBox has already drawn it.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(inset, std::max(0.0f, (size.y - fontHeight) * 0.5f)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0, 0, 0, 0));
    // Until the field is typed in, ImGui's text is fully clear, because the Look half has already
    // drawn the same words; otherwise they would show twice.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(toImColor(p.fieldInk, typing ? alpha : 0.0f)));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, ImGui::ColorConvertU32ToFloat4(toImColor(accent, 0.5f)));
    ImGui::SetNextItemWidth(std::max(size.x, 1.0f));
    ImGui::BeginDisabled(!live);
    ImGui::InputText("##text", &buffer, field->readOnly() ? ImGuiInputTextFlags_ReadOnly : 0);
    ImGui::EndDisabled();
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    ImGui::PopFont();
    typing_.afterItem(*field, buffer, queued_);
  }
  drawn_[sel] = area;
}

// Draws in layers from back to front: shadow, pieces, borders with icons and labels, rim, studs,
// hub and pointer. The radius is 0.44 of the shorter side instead of half, which leaves room for
// the rim and the pointer.
void WidgetPainter::paintWheel(ImDrawList* draw, const SpinWheel& wheel, const ScreenRect& area, float alpha) {
  size_t n = wheel.pieces.size();
  // No pieces means nothing to draw, and the piece angle below would divide by zero.
  if (n == 0) return;
  Vec2 c = area.centre();
  float radius = std::min(area.max.x - area.min.x, area.max.y - area.min.y) * 0.44f;
  float piece = 360.0f / static_cast<float>(n);
  // The pointer stands at the top and reads the wheel's angle: the wheel's own angle θ lies at
  // the screen direction "up" turned clockwise by θ minus the wheel's angle.
  auto screenAngle = [&](float degrees) { return (-90.0f + degrees - wheel.angle()) * kPi / 180.0f; };
  // The pieces take the accents in turn. The list is not empty for a loaded style, since
  // loadUiStyle insists on a "default" accent, and the remainders below depend on that.
  std::vector<Color> colours;
  for (const auto& [screen, colour] : style_.accents) colours.push_back(colour);
  pen_.shadow(draw, c - Vec2(radius), c + Vec2(radius), radius, alpha);
  for (size_t i = 0; i < n; ++i) {
    // With 8 pieces each spans 45 degrees. When the wheel's angle is 45, the border between the
    // first and the second piece lands at -90 degrees, straight up under the pointer.
    float a0 = screenAngle(piece * static_cast<float>(i)), a1 = screenAngle(piece * static_cast<float>(i + 1));
    Color colour = colours[i % colours.size()];
    // The last piece meets the first. With 4 colours and 5 pieces it would get colour 0 again,
    // next to the first piece's colour 0, so it takes colour 1.
    if (n % colours.size() == 1 && i == n - 1) colour = colours[1 % colours.size()];  // no two neighbours alike
    draw->PathLineTo(im(c));
    draw->PathArcTo(im(c), radius, a0, a1, std::max(6, static_cast<int>(piece / 4.0f)));
    draw->PathFillConvex(toImColor(colour, alpha));
  }
  for (size_t i = 0; i < n; ++i) {
    float a0 = screenAngle(piece * static_cast<float>(i));
    float mid = screenAngle(piece * (static_cast<float>(i) + 0.5f));
    draw->AddLine(im(c), ImVec2(c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius),
                  toImColor(style_.palette.cardEdge, alpha), pen_.px(3.0f));
    const SpinWheelPiece& p = wheel.pieces[i];
    Vec2 at(c.x + std::cos(mid) * radius * 0.62f, c.y + std::sin(mid) * radius * 0.62f);
    // Icons shrink once the pieces get narrow: up to 7 pieces they measure 0.34 of the radius,
    // with 12 only 2.4 / 12 = 0.2.
    float side = std::min(radius * 0.34f, radius * 2.4f / static_cast<float>(n));
    if (!p.icon.empty()) picture(draw, p.icon, at - Vec2(side * 0.5f), at + Vec2(side * 0.5f), Color::white(), alpha);
    // An amount above zero takes the label's place, as in "x5".
    std::string label = p.amount > 0 ? "x" + std::to_string(p.amount) : p.label;
    Vec2 under(c.x + std::cos(mid) * radius * 0.86f, c.y + std::sin(mid) * radius * 0.86f);
    pen_.caption(draw, label, under - Vec2(side, side * 0.35f), under + Vec2(side, side * 0.35f), side * 0.5f,
                 style_.palette.ink, alpha);
  }
  float rim = pen_.px(style_.outline.card) * 1.6f;
  draw->AddCircle(im(c), radius, toImColor(style_.palette.cardEdge, alpha), 96, rim);
  for (size_t i = 0; i < n; ++i) {  // studs at the borders, where the tick is heard
    float a0 = screenAngle(piece * static_cast<float>(i));
    draw->AddCircleFilled(ImVec2(c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius), rim * 0.6f,
                          toImColor(style_.palette.knob, alpha), 12);
  }
  float hub = radius * 0.16f;
  draw->AddCircleFilled(im(c), hub, toImColor(style_.palette.card, alpha), 32);
  draw->AddCircle(im(c), hub, toImColor(style_.palette.cardEdge, alpha), 32, rim * 0.8f);
  // The pointer's tip reaches 0.12 of the radius inside the rim. It is drawn last so that no piece
  // or stud covers it; without art a plain triangle stands in.
  Vec2 tip(c.x, c.y - radius + radius * 0.12f);
  float pw = radius * 0.26f;
  if (!pen_.sprite(draw, "wheel_pointer", Vec2(tip.x - pw * 0.5f, tip.y - pw * 1.25f), Vec2(tip.x + pw * 0.5f, tip.y + pw * 0.1f),
                   Color::white(), alpha)) {
    draw->AddTriangleFilled(im(tip), ImVec2(tip.x - pw * 0.4f, tip.y - pw), ImVec2(tip.x + pw * 0.4f, tip.y - pw),
                            toImColor(style_.palette.knob, alpha));
    missingArt_.insert("wheel_pointer");
  }
  drawn_[&wheel] = area;
}

// ---------------------------------------------------------------------------------------------
// Trees without rectangles: game cards

namespace {

// Whether a tree without rectangles has anything a card would show.
bool showsSomething(const GameObject& o, bool itself = false) {
  // Controls and wheels count at once, texts only when they are not empty, and pictures only with
  // a sprite or as a bar that is not full. A plain full picture is mere background, so a tree of
  // those makes no empty card. With `itself` the children are not asked.
  if (!o.activeInHierarchy()) return false;
  for (auto& owned : o.components()) {
    const Component* c = owned.get();
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (dynamic_cast<const Selectable*>(c) || dynamic_cast<const SpinWheel*>(c)) return true;
    if (auto* t = dynamic_cast<const Text*>(c); t && !t->text().empty()) return true;
    if (auto* i = dynamic_cast<const Image*>(c); i && (!i->sprite().empty() || i->fillAmount() < 1.0f)) return true;
  }
  if (itself) return false;
  for (const GameObject* child : o.transform().children())
    if (showsSomething(*child)) return true;
  return false;
}

}  // namespace

// Lays a dimming window over the whole screen, then the panel's card on top. Both are brought to
// the front, the dim first, so a later overlay also dims the earlier ones. Painting the card can
// append to overlays_, which is why paint goes through that list by index and not by iterator.
void WidgetPainter::paintOverlay(GameObject& panel, const Vec2& windowSize, float canvasScale) {
  if (!showsSomething(panel)) return;
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(im(windowSize));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin(("##dim" + std::to_string(reinterpret_cast<uintptr_t>(&panel))).c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
  // Needed each frame: ImGui keeps its own window order, in which a touched card could otherwise
  // rise above the dim.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0.0f, 0.0f), im(windowSize), toImColor(style_.palette.dim));
  ImGui::End();
  ImGui::PopStyleVar();
  paintCard(panel, windowSize, false, canvasScale, true);
}

// Lays out one tree as an ImGui window whose height follows its content. Width and position must
// be known before the content is measured, so they are based on last frame's size, and a change of
// content settles a frame later. `rootItself` limits the card to the object's own components.
void WidgetPainter::paintCard(GameObject& panel, const Vec2& windowSize, bool rootItself, float canvasScale, bool modal) {
  if (!showsSomething(panel, rootItself)) return;
  float gap = pen_.px(style_.spacing.gap);
  // A card too tall for the screen grows wider (up to three times) so its tiles reflow into
  // fewer rows; it never narrows again while it stays on screen, so the layout holds still.
  CardFit fit;
  if (auto last = lastCardFits_.find(&panel); last != lastCardFits_.end()) fit = last->second;
  // In a window 720 high with a gap of 12, a card that measured 800 last frame exceeds 696 and
  // becomes one width wider. If it is still too tall at that width, the next frame adds another.
  if (fit.height > windowSize.y - 2.0f * gap && fit.widths < 3) ++fit.widths;
  float width = std::min(pen_.px(style_.spacing.cardWidth) * static_cast<float>(fit.widths), windowSize.x - 2.0f * gap);
  // Cards flow down in columns, each at most as tall as the room left in its column (it
  // scrolls beyond that); a card taller than the room left (as tall as it was last frame)
  // starts the next column, and so does a column with little room left.
  float room = windowSize.y - flowCursor_.y - gap;
  bool tooTall = fit.height > room;
  // A column that is still empty is never left, however tall the card, or a card higher than the
  // screen would push itself off to the side.
  if (flowCursor_.y > gap && (room < pen_.px(200.0f) || tooTall)) {
    flowCursor_.x += columnWidth_ + gap;
    flowCursor_.y = gap;
    columnWidth_ = 0.0f;
  }
  Vec2 at = flowCursor_;
  // A panel over the screens is at least two widths wide and does not take part in the columns:
  // its position comes from the window's size alone.
  if (modal) {  // in the middle, over everything drawn so far
    if (fit.widths < 2) fit.widths = 2;
    width = std::min(pen_.px(style_.spacing.cardWidth) * static_cast<float>(fit.widths), windowSize.x - 2.0f * gap);
    float height = std::min(fit.height, windowSize.y - 2.0f * gap);
    at = Vec2((windowSize.x - width) * 0.5f, std::max(gap, (windowSize.y - height) * 0.5f));
  } else {
    // The card narrows to the room left on the right, but not below one card width. With 568 left,
    // a card of 3 × 300 becomes 568 wide; with 200 left it stays at 300.
    width = std::max(std::min(width, windowSize.x - flowCursor_.x - gap), std::min(pen_.px(style_.spacing.cardWidth), width));
  }
  ImGui::SetNextWindowPos(im(at), ImGuiCond_Always);
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, std::max(pen_.px(120.0f), windowSize.y - at.y - gap)));
  float padding = pen_.px(style_.spacing.padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(gap, gap));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, pen_.px(10.0f));
  ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, ImVec4(0, 0, 0, 0));
  ImGui::PushID(&panel);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground;
  // NoDecoration also switches the scroll bar off; taking that flag out again lets a card taller
  // than its limit scroll.
  flags &= ~ImGuiWindowFlags_NoScrollbar;
  Color accent = screenAccent(panel);
  float contentHeight = 0.0f;  // the whole card, scrolled part included
  if (ImGui::Begin(("##card" + std::to_string(reinterpret_cast<uintptr_t>(&panel))).c_str(), nullptr, flags)) {
    if (modal) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The content is laid out first, in the upper channel, because the background needs the
    // finished size. It then goes into the lower channel, and the merge puts it behind.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    float inner = width - 2.0f * padding;
    if (rootItself) cardComponents(panel, 1.0f, inner, accent);
    else cardNode(panel, 1.0f, inner, accent, true);
    // ImGui's cursor position includes the scrolled part, so this is the height the card would
    // like to have, not the one it was given.
    contentHeight = ImGui::GetCursorPosY() + padding;
    draw->ChannelsSetCurrent(0);
    // The window's own cut would trim the card's outline and whatever else it draws past the
    // window's edge.
    draw->PushClipRectFullScreen();
    Vec2 at(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y);
    pen_.card(draw, at, at + Vec2(ImGui::GetWindowSize().x, ImGui::GetWindowSize().y), style_.palette.card, 1.0f);
    // The screen's accent as a band along the top: each screen its own colour.
    draw->AddRectFilled(im(at + Vec2(pen_.px(style_.radius.card), pen_.px(style_.outline.card))),
                        im(at + Vec2(ImGui::GetWindowSize().x - pen_.px(style_.radius.card), pen_.px(style_.outline.card) + pen_.px(5.0f))),
                        toImColor(accent), pen_.px(3.0f));
    draw->PopClipRect();
    draw->ChannelsMerge();
  }
  // The calls from here on run even when Begin returned false; ImGui wants an End for each Begin,
  // and the pops must match the pushes.
  ImVec2 size = ImGui::GetWindowSize();
  ImGui::End();
  ImGui::PopID();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(4);
  if (!modal) {
    columnWidth_ = std::max(columnWidth_, size.x);
    flowCursor_.y += size.y + gap;
  }
  // A window that ImGui skipped has no content height, so its window size stands in.
  fit.height = contentHeight > 0.0f ? contentHeight : size.y;
  cardFits_[&panel] = fit;
  (void)canvasScale;
}

// Lays out an object and its children beneath each other. Opacity is passed twice, as a style
// value for what ImGui draws and as `alpha` for what the painter draws itself. `top` stops an
// overlay's own panel from being sent back to overlays_ for ever.
void WidgetPainter::cardNode(GameObject& o, float alpha, float width, const Color& accent, bool top) {
  if (o.isDestroyed() || !o.activeInHierarchy()) return;
  if (!top && isBlockingPanel(o)) {  // it opens over this card: drawn on its own, later
    overlays_.emplace_back(&o, 1.0f);
    return;
  }
  for (auto* group : o.getComponents<CanvasGroup>())
    if (group->isActiveAndEnabled()) alpha *= group->alpha();
  if (alpha <= 0.001f) return;
  // The widgets below use fixed names such as "##button"; the object's address keeps those of
  // different objects apart.
  ImGui::PushID(&o);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
  cardComponents(o, alpha, width, accent);
  for (GameObject* child : o.transform().children()) cardNode(*child, alpha, width, accent, false);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

// Puts an object's components into the card at ImGui's cursor. The usual step is to reserve space
// with an ImGui item, read its rectangle back, and paint over it in the card's draw list. Input
// found on the way is queued, not carried out.
void WidgetPainter::cardComponents(GameObject& o, float alpha, float width, const Color& accent) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  float tile = pen_.px(84.0f);
  float gap = pen_.px(style_.spacing.gap);
  // Pictures (and buttons that are only a picture) are tiles that share a row while there is room.
  auto placeTile = [&](float side) {
    // Must run before the tile is submitted, since it looks at the item before it. The tile joins
    // that row only if the last item was a tile in the row just ended and there is width left:
    // with tile 84 and gap 12, a last tile ending at 200 leaves room when the right edge is 300
    // (296 needed), but not when it is 290.
    ImVec2 last = ImGui::GetItemRectMax();
    float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (last.y > ImGui::GetCursorScreenPos().y - gap - side * 0.5f && last.x + gap + side <= right + 0.5f &&
        ImGui::GetItemRectSize().x <= side + 0.5f && ImGui::GetItemRectSize().y >= side - 0.5f)
      ImGui::SameLine();
  };
  // Reads ImGui's last item, so it has to be called before another one is submitted.
  auto itemRect = [] {
    return ScreenRect{Vec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y),
                      Vec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y)};
  };
  for (auto& owned : o.components()) {
    Component* c = owned.get();
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* sel = dynamic_cast<Selectable*>(c)) {
      Ref<Selectable> ref(sel);
      bool live = sel->canOperate();
      if (auto* button = dynamic_cast<Button*>(sel)) {
        bool captioned = false;
        for (Text* t : o.getComponentsInChildren<Text>()) captioned = captioned || (t->isActiveAndEnabled() && !t->plainText().empty());
        // A captioned button spans the card; one that is a picture or a symbol is a tile.
        ImVec2 size(width, pen_.px(style_.button.minHeight));
        if (!captioned) {
          size = ImVec2(tile, tile);
          placeTile(tile);
        }
        ImGui::BeginDisabled(!live);
        // The click waits in the queue, because a handler may change or destroy objects that this
        // walk is still using.
        if (ImGui::InvisibleButton("##button", size))
          queue([ref] {
            if (auto* b = dynamic_cast<Button*>(ref.get())) b->click();
          });
        bool pressed = ImGui::IsItemActive();
        ImGui::EndDisabled();
        ScreenRect area = itemRect();
        Image* own = shownComponent<Image>(o);
        // The same choice as in placedButton: a plain, tinted and visible picture on the button
        // gives the colour, otherwise the accent does.
        Color fill = own && own->sprite().empty() && own->color() != Color::white() && own->color().a > 0.05f ? own->color() : accent;
        pen_.button(draw, area.min, area.max, fill, pressed, live, alpha);
        ScreenRect face = area;
        if (pressed) face.min.y += pen_.px(style_.shadow.offset) * 0.6f, face.max.y += pen_.px(style_.shadow.offset) * 0.6f;
        buttonFace(draw, o, face, pen_.px(style_.type.caption), alpha);
        (void)button;
        drawn_[sel] = area;
      } else if (auto* toggle = dynamic_cast<Toggle*>(sel)) {
        ImGui::BeginDisabled(!live);
        if (ImGui::InvisibleButton("##toggle", ImVec2(width, pen_.px(44.0f))))
          queue([ref] {
            if (auto* t = dynamic_cast<Toggle*>(ref.get())) t->tap();
          });
        ImGui::EndDisabled();
        ScreenRect area = itemRect();
        Placing placing{alpha, 1.0f, accent};
        ImGui::PushClipRect(im(area.min), im(area.max + Vec2(0.0f, pen_.px(8.0f))), true);
        // Drawn as on a canvas, in the card's own list.
        float h = area.max.y - area.min.y, w = h * 1.8f;
        Vec2 lo(area.min.x, area.min.y), hi = lo + Vec2(w, h);
        draw->AddRectFilled(im(lo), im(hi), toImColor(toggle->isOn() ? style_.palette.good : style_.palette.off, alpha), h * 0.5f);
        draw->AddRect(im(lo), im(hi), toImColor(style_.palette.buttonEdge, alpha), h * 0.5f, 0, pen_.px(style_.outline.field));
        float r = h * 0.5f - pen_.px(style_.outline.field) - 1.0f;
        ImVec2 knob(toggle->isOn() ? hi.x - h * 0.5f : lo.x + h * 0.5f, lo.y + h * 0.5f);
        draw->AddCircleFilled(knob, r, toImColor(style_.palette.knob, alpha), 24);
        if (Text* label = o.getComponentInChildren<Text>()) {
          // The label belongs to the switch from here on; unmarked, it would appear again as a
          // line of its own when the walk reaches it.
          ownedParts_.insert(label);
          auto runs = parseRichText(label->text(), label->color(), pen_.px(style_.type.body));
          pen_.richText(draw, Vec2(hi.x + gap, area.centre().y - pen_.px(style_.type.body) * 0.6f), runs, width - w - gap, alpha);
        }
        ImGui::PopClipRect();
        (void)placing;
        drawn_[sel] = area;
      } else if (auto* touch = dynamic_cast<TouchButton*>(sel)) {
        placeTile(tile);
        ImGui::InvisibleButton("##touch", ImVec2(tile, tile));
        // Only the two edges of a touch are passed on, one pointerDown when it starts and one
        // pointerUp when it ends; holding the button queues nothing further.
        if (ImGui::IsItemActivated())
          queue([ref] {
            if (auto* t = dynamic_cast<TouchButton*>(ref.get())) t->pointerDown();
          });
        if (ImGui::IsItemDeactivated())
          queue([ref] {
            if (auto* t = dynamic_cast<TouchButton*>(ref.get())) t->pointerUp();
          });
        ScreenRect area = itemRect();
        Vec2 centre = area.centre();
        draw->AddCircleFilled(im(centre), tile * 0.5f, toImColor(accent, alpha * (touch->isPressed() ? 1.0f : 0.75f)), 40);
        draw->AddCircle(im(centre), tile * 0.5f, toImColor(style_.palette.buttonEdge, alpha), 40, pen_.px(style_.outline.button));
        pen_.symbol(draw, style_.symbolFor(touch->buttonName), centre, tile * 0.4f, style_.palette.ink, alpha);
        drawn_[sel] = area;
      } else if (dynamic_cast<TouchJoystick*>(sel)) {
        placeTile(tile);
        ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::InvisibleButton("##stick", ImVec2(tile, tile));
        // The pointer's travel from where it landed, in canvas units (y up).
        ImVec2 mouse = ImGui::GetIO().MousePos, press = ImGui::GetIO().MouseClickedPos[0];
        // Window y grows downwards and the stick's upwards, so both points are negated alike: a
        // pointer that goes from y 100 to 150 reads as -100 to -150, a pull down.
        Vec2 landed(press.x, -press.y), now(mouse.x, -mouse.y);
        if (ImGui::IsItemActivated())
          queue([ref, landed] {
            if (auto* j = dynamic_cast<TouchJoystick*>(ref.get())) j->pointerDown(landed);
          });
        // In the frame of the touch this follows the pointerDown in the queue, so the stick knows
        // where the touch landed before the first drag arrives.
        if (ImGui::IsItemActive())
          queue([ref, now] {
            if (auto* j = dynamic_cast<TouchJoystick*>(ref.get())) j->drag(now);
          });
        if (ImGui::IsItemDeactivated())
          queue([ref] {
            if (auto* j = dynamic_cast<TouchJoystick*>(ref.get())) j->pointerUp();
          });
        draw->AddCircle(ImVec2(at.x + tile * 0.5f, at.y + tile * 0.5f), tile * 0.48f, toImColor(style_.palette.ink, alpha), 40,
                        pen_.px(style_.outline.button));
        drawn_[sel] = itemRect();
      } else {
        auto* slider = dynamic_cast<Slider*>(sel);
        float h = slider && !slider->interactable() ? pen_.px(22.0f) : pen_.px(style_.button.minHeight) * 0.85f;
        // Dummy reserves the row. fieldControl then moves ImGui's cursor back over it, so the
        // cursor is set to `after` again; the empty Dummy that follows makes ImGui accept the
        // moved cursor as part of the window's content.
        ImGui::Dummy(ImVec2(width, h));
        ScreenRect area = itemRect();
        ImVec2 after = ImGui::GetCursorScreenPos();
        fieldControl(sel, o, area, alpha, accent, draw, FieldPass::Both);
        ImGui::SetCursorScreenPos(after);
        ImGui::Dummy(ImVec2(0.0f, 0.0f));
      }
    } else if (auto* text = dynamic_cast<Text*>(c)) {
      // Captions and labels that a control has already drawn are passed over, as are empty texts,
      // which would only leave a gap.
      if (ownedParts_.count(text) || text->text().empty()) continue;
      float swell = 0.0f;
      std::string shown = counterText(*text, swell);
      float size = std::max(pen_.px(style_.type.body), static_cast<float>(text->fontSize()) * pen_.scale) * (1.0f + 0.3f * swell);
      auto runs = parseRichText(shown, text->color(), size);
      ImVec2 at = ImGui::GetCursorScreenPos();
      long long number = 0;
      // `orAny` is false, so a symbol appears only when the object's name matches one, and only
      // before a text that is nothing but a number. The text then starts 1.5 times its size
      // further right.
      if (unsigned symbol = style_.symbolFor(o.name(), false); symbol && parseCounter(text->plainText(), number)) {
        // A bare number says what it counts by its symbol (coins, gems, trophies).
        pen_.symbol(draw, symbol, Vec2(at.x + size * 0.6f, at.y + size * 0.6f), size * 1.1f, accent, alpha);
        at.x += size * 1.5f;
        ImGui::SetCursorScreenPos(at);
      }
      Vec2 extent = pen_.richText(draw, Vec2(at.x, at.y), runs, width, alpha);
      // richText draws without telling ImGui, so the measured space is reserved afterwards;
      // without it the next item would lie on the text.
      ImGui::Dummy(ImVec2(std::max(extent.x, 1.0f), std::max(extent.y, 1.0f)));
      drawn_[text] = itemRect();
    } else if (auto* image = dynamic_cast<Image*>(c)) {
      if (ownedParts_.count(image)) continue;
      // A plain picture that is full is a panel's background and leaves no trace on a card, which
      // has its own. Only sprites and partly filled bars are shown.
      if (!image->sprite().empty()) {
        placeTile(tile);
        ImGui::Dummy(ImVec2(tile, tile));
        ScreenRect area = itemRect();
        picture(draw, image->sprite(), area.min, area.max, image->color(), alpha, image->fillAmount());
        drawn_[image] = area;
      } else if (image->fillAmount() < 1.0f) {  // a bar: how much is left
        ImGui::Dummy(ImVec2(width, pen_.px(16.0f)));
        ScreenRect area = itemRect();
        float h = area.max.y - area.min.y;
        draw->AddRectFilled(im(area.min), ImVec2(area.min.x + width * image->fillAmount(), area.max.y),
                            toImColor(image->color(), alpha), h * 0.5f);
        drawn_[image] = area;
      }
    } else if (auto* wheel = dynamic_cast<SpinWheel*>(c)) {
      // The wheel gets the card's full width and at most 320 style pixels of height; paintWheel
      // centres itself in that and goes by the shorter side.
      float side = std::min(width, pen_.px(320.0f));
      ImGui::Dummy(ImVec2(width, side));
      ScreenRect area = itemRect();
      paintWheel(draw, *wheel, area, alpha);
    }
  }
}

// ---------------------------------------------------------------------------------------------

void WidgetPainter::paintNameplates(const std::vector<GameObject*>& worldObjects, const Mat4& viewProjection,
                                    const Vec2& windowSize, const Vec3& eye) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  for (GameObject* root : worldObjects) {
    // Every shown text and picture of the plate, each at its object's point; parts that meet
    // at one point (a name and a ping on the same plate) stack upwards in tree order.
    std::vector<std::pair<Vec2, float>> stacks;  // a point on screen, and how high its stack is
    for (Graphic* g : root->getComponentsInChildren<Graphic>()) {
      // Widgets below a canvas are already painted at their rectangles, so they do not belong on
      // the plate.
      if (!g->isActiveAndEnabled() || g->gameObject().getComponentInParent<Canvas>()) continue;
      const GameObject& o = g->gameObject();
      float distance = glm::length(o.transform().position() - eye);
      if (distance > kNameplateReach) continue;
      auto at = projectToWindow(viewProjection, o.transform().position(), windowSize);
      if (!at) continue;
      // Plates shrink with distance, as they would in the world, but stay readable.
      float scale = std::clamp(10.0f / std::max(distance, 0.1f), 0.65f, 1.2f);
      // The scale is 10 over the distance within limits: 1 at 10 units, 1.2 at 5 (2 before the
      // limit) and 0.65 at 20 (0.5 before it), so the text there is 10.4 pixels high.
      std::vector<TextRun> runs;
      Vec2 extent(16.0f * scale);
      if (auto* text = dynamic_cast<Text*>(g)) {
        if (text->text().empty()) continue;
        runs = parseRichText(text->text(), text->color(), 16.0f * scale);
        // Measured first, because the plate is centred on the point and grows upwards from it,
        // which needs its size.
        extent = layoutRichText(nullptr, Vec2(0.0f), runs, 0.0f, 1.0f);
      }
      // Points less than 3 pixels apart share one stack. Each part starts above the ones before
      // it: after a text 20 high, the next part's bottom edge is 26 pixels above the point.
      auto stack = std::find_if(stacks.begin(), stacks.end(),
                                [&](const auto& s) { return glm::length(s.first - *at) < 3.0f; });
      if (stack == stacks.end()) stack = stacks.insert(stacks.end(), {*at, 0.0f});
      float x = at->x - extent.x * 0.5f, y = at->y - stack->second - extent.y;
      stack->second += extent.y + 6.0f;
      if (!runs.empty()) {
        draw->AddRectFilled(ImVec2(x - 4, y - 2), ImVec2(x + extent.x + 4, y + extent.y + 2), IM_COL32(0, 0, 0, 120), 4.0f);
        layoutRichText(draw, Vec2(x, y), runs, 0.0f, 1.0f);
      } else if (auto* image = dynamic_cast<Image*>(g)) {
        draw->AddRectFilled(ImVec2(x, y), ImVec2(x + extent.x, y + extent.y), toImColor(image->color()), 3.0f);
      }
      drawn_[g] = {Vec2(x, y), Vec2(x, y) + extent};
    }
  }
}

// Nothing when the widget was not drawn in the latest paint; the next paint empties the map before
// it starts.
std::optional<WidgetPainter::ScreenRect> WidgetPainter::drawnRect(const Component* widget) const {
  auto it = drawn_.find(widget);
  if (it == drawn_.end()) return std::nullopt;
  return it->second;
}

// Carries out the input gathered while painting, in the order it was queued. To be called outside
// paint.
void WidgetPainter::runQueued() {
  // The list is moved out first, so an action that queues another does not change the vector being
  // walked; the new one waits for the next call. The clear gives queued_ a defined state after the
  // move.
  auto actions = std::move(queued_);
  queued_.clear();
  for (auto& action : actions) action();
  inspectorView_.runQueued();
}

}  // namespace tarrow::render
