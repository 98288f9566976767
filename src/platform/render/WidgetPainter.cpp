#include "platform/kit/FollowCamera.h"
#include "platform/render/WidgetPainter.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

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
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tarrow::render {

namespace {

constexpr float kImageWidth = 160.0f, kImageHeight = 18.0f;  // pixels, for a picture without a rectangle
constexpr float kPanelGap = 8.0f;
constexpr float kPanelMinRoom = 240.0f;  // pixels a column must have left to take another panel

ImU32 toImColor(const Color& c, float alpha = 1.0f) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

bool isWidget(const Component* c) {
  return dynamic_cast<const Graphic*>(c) || dynamic_cast<const Selectable*>(c);
}

bool holdsWidgets(const GameObject& o) {
  if (!o.activeInHierarchy()) return false;
  for (auto& c : o.components())
    if (!c->isDestroyed() && isWidget(c.get())) return true;
  for (auto* child : o.transform().children())
    if (holdsWidgets(*child)) return true;
  return false;
}

bool isWorldObject(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->transform().parent())
    if (p->getComponent<Renderer>() || p->getComponent<Collider>()) return true;
  return false;
}

// The text a control shows: its first text below it (marked as used), else its object's name.
std::string labelOf(GameObject& o, std::unordered_set<const Graphic*>& labels) {
  if (auto* t = o.getComponentInChildren<Text>()) {
    labels.insert(t);
    std::string plain = t->plainText();
    if (!plain.empty()) return plain;
  }
  return o.name();
}


// A picture without its art: a plain colour (bars, backgrounds) is drawn solid; a sprite is
// drawn as its name over a wash of its tint, so the layout reads. Both stop at the fill amount.
void drawImage(ImDrawList* draw, const Image& image, ImVec2 lo, ImVec2 hi, float alpha) {
  const Color colour = image.color();
  float filled = lo.x + (hi.x - lo.x) * image.fillAmount();
  if (image.sprite().empty()) {
    draw->AddRectFilled(lo, ImVec2(filled, hi.y), toImColor(colour, alpha), 4.0f);
    return;
  }
  draw->AddRectFilled(lo, ImVec2(filled, hi.y), toImColor(colour, alpha * 0.3f), 6.0f);
  draw->AddRect(lo, hi, toImColor(colour, alpha * 0.8f), 6.0f, 0, 1.5f);
  const char* name = image.sprite().c_str();
  ImVec2 extent = ImGui::CalcTextSize(name);
  ImVec2 at(std::max(lo.x + 2.0f, (lo.x + hi.x - extent.x) * 0.5f), (lo.y + hi.y - extent.y) * 0.5f);
  draw->PushClipRect(lo, hi, true);
  draw->AddText(ImVec2(at.x + 1.0f, at.y + 1.0f), IM_COL32(0, 0, 0, static_cast<int>(160 * alpha)), name);
  draw->AddText(at, IM_COL32(255, 255, 255, static_cast<int>(230 * alpha)), name);
  draw->PopClipRect();
}

ImVec2 toIm(const Vec2& v) { return ImVec2(v.x, v.y); }

// A rectangle in screen pixels (origin bottom-left, y up) in window pixels (origin top-left).
WidgetPainter::ScreenRect fromScreen(const Rect& r, const Vec2& windowSize) {
  return {Vec2(r.min.x, windowSize.y - r.max.y), Vec2(r.max.x, windowSize.y - r.min.y)};
}

}  // namespace

ImFont* WidgetPainter::fontFor(const TextRun& run) const {
  bool large = run.size >= fonts_.largeFrom;
  ImFont* f = run.bold ? (large ? fonts_.largeBold : fonts_.bold) : (large ? fonts_.large : fonts_.regular);
  return f ? f : ImGui::GetFont();
}

Vec2 WidgetPainter::layoutRichText(ImDrawList* draw, const Vec2& origin, const std::vector<TextRun>& runs,
                                   float wrapWidth, float alpha) const {
  float x = 0.0f, y = 0.0f, lineHeight = 0.0f, widest = 0.0f;
  auto newLine = [&] {
    y += lineHeight > 0.0f ? lineHeight : ImGui::GetFontSize();
    x = 0.0f;
    lineHeight = 0.0f;
  };
  for (const TextRun& run : runs) {
    float size = std::clamp(run.size, 6.0f, 96.0f);
    ImFont* font = fontFor(run);
    // Without a bold face, bold is drawn twice a pixel apart.
    bool fakeBold = run.bold && !(run.size >= fonts_.largeFrom ? fonts_.largeBold : fonts_.bold);
    ImU32 colour = toImColor(run.color, alpha);
    const std::string& s = run.text;
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\n') {
        newLine();
        ++i;
        continue;
      }
      // One word with the spaces after it.
      size_t end = i;
      while (end < s.size() && s[end] != ' ' && s[end] != '\n') ++end;
      while (end < s.size() && s[end] == ' ') ++end;
      const char* begin = s.data() + i;
      const char* stop = s.data() + end;
      ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, begin, stop);
      if (wrapWidth > 0.0f && x > 0.0f && x + extent.x > wrapWidth) newLine();
      ImVec2 at(origin.x + x, origin.y + y);
      if (draw) {
        draw->AddText(font, size, at, colour, begin, stop);
        if (fakeBold) draw->AddText(font, size, ImVec2(at.x + 1.0f, at.y), colour, begin, stop);
      }
      x += extent.x;
      widest = std::max(widest, x);
      lineHeight = std::max(lineHeight, size + 2.0f);
      i = end;
    }
  }
  return Vec2(widest, y + (lineHeight > 0.0f ? lineHeight : 0.0f));
}

WidgetPainter::ScreenRect WidgetPainter::drawRichTextHere(const std::vector<TextRun>& runs, float wrapWidth) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  Vec2 size = layoutRichText(ImGui::GetWindowDrawList(), Vec2(at.x, at.y), runs, wrapWidth, 1.0f);
  ImGui::Dummy(ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  return {Vec2(at.x, at.y), Vec2(at.x, at.y) + size};
}

void WidgetPainter::paint(App& app, const Mat4& viewProjection, const Vec2& windowSize, const Vec3& eye) {
  ownedParts_.clear();
  drawn_.clear();
  flowCursor_ = Vec2(kPanelGap);
  columnWidth_ = 0.0f;
  std::vector<GameObject*> worldObjects;
  // Canvases first, lowest sorting order first so higher ones are drawn over them. A canvas
  // is always on screen, even one a character carries (its on-screen ping).
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : app.findObjectsOfType<Canvas>()) {
    const GameObject* parent = canvas->gameObject().transform().parent();
    if (!parent || !parent->getComponentInParent<Canvas>()) canvases.push_back(canvas);  // nested: with its outer one
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  for (Canvas* canvas : canvases) paintCanvas(canvas->gameObject(), canvas->gameObject().name(), windowSize);

  for (GameObject* root : app.world().objects()) {
    if (root->isDestroyed() || root->transform().parent() || !holdsWidgets(*root)) continue;
    if (isWorldObject(*root)) {
      worldObjects.push_back(root);
      continue;
    }
    if (root->getComponent<Canvas>()) continue;  // laid out by its rectangles
    bool ownWidgets = false;
    for (auto& c : root->components()) ownWidgets = ownWidgets || (!c->isDestroyed() && isWidget(c.get()));
    if (ownWidgets) paintPanel(*root, root->name(), windowSize, true);
    for (GameObject* child : root->transform().children()) {
      if (child->isDestroyed() || !holdsWidgets(*child) || child->getComponentInChildren<Canvas>(true)) continue;
      if (isWorldObject(*child)) worldObjects.push_back(child);
      else paintPanel(*child, root->name() + "/" + child->name(), windowSize, false);
    }
  }
  // The player the camera follows is the one looking: their own plate would only hide them.
  std::erase_if(worldObjects, [&](const GameObject* root) {
    for (const FollowCamera* follow : app.findObjectsOfType<FollowCamera>())
      if (follow->isActiveAndEnabled() && follow->target() == root) return true;
    return false;
  });
  paintNameplates(worldObjects, viewProjection, windowSize, eye);
}

void WidgetPainter::paintCanvas(GameObject& container, const std::string& path, const Vec2& windowSize) {
  // Under a canvas, what has a rectangle is placed by it; a part with no rectangle anywhere
  // down to the canvas (a screen not laid out yet) gets a panel window instead.
  for (GameObject* child : container.transform().children()) {
    if (child->isDestroyed() || !child->activeInHierarchy()) continue;
    if (child->getComponent<RectTransform>()) paintPlaced(*child, {Vec2(0.0f), windowSize}, 1.0f, windowSize);
    else if (child->getComponentInChildren<RectTransform>()) paintCanvas(*child, path + "/" + child->name(), windowSize);
    else if (holdsWidgets(*child)) paintPanel(*child, path + "/" + child->name(), windowSize, false);
  }
}

void WidgetPainter::paintPlaced(GameObject& o, ScreenRect area, float alpha, const Vec2& windowSize) {
  if (o.isDestroyed() || !o.activeInHierarchy()) return;
  for (auto* group : o.getComponents<CanvasGroup>())
    if (group->isActiveAndEnabled()) alpha *= group->alpha();
  if (alpha <= 0.001f) return;
  // An object without a rectangle of its own passes its parent's through.
  if (auto* rt = o.getComponent<RectTransform>()) area = fromScreen(rt->screenRect(), windowSize);
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  ImVec2 lo = toIm(area.min), hi = toIm(area.max);
  float w = area.max.x - area.min.x, h = area.max.y - area.min.y;
  draw->PushClipRect(ImVec2(0, 0), toIm(windowSize));
  for (auto& owned : o.components()) {
    Component* c = owned.get();
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* image = dynamic_cast<Image*>(c)) {
      if (ownedParts_.count(image)) continue;
      drawImage(draw, *image, lo, hi, alpha);
      drawn_[image] = area;
    } else if (auto* text = dynamic_cast<Text*>(c)) {
      if (text->text().empty()) continue;
      draw->PushClipRect(lo, hi, true);
      layoutRichText(draw, Vec2(lo.x + 2.0f, lo.y + 1.0f),
                     parseRichText(text->text(), text->color(), static_cast<float>(text->fontSize())), w - 4.0f,
                     alpha);
      draw->PopClipRect();
      drawn_[text] = area;
    } else if (auto* sel = dynamic_cast<Selectable*>(c)) {
      bool live = sel->canOperate();
      if (dynamic_cast<Slider*>(sel) || dynamic_cast<Dropdown*>(sel) || dynamic_cast<InputField*>(sel)) {
        ImGui::SetNextWindowPos(lo);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::Begin(("##control" + std::to_string(reinterpret_cast<uintptr_t>(sel))).c_str(), nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoSavedSettings);
        ImGui::PushID(sel);
        paintControl(sel, o, std::max(w, 40.0f));
        ImGui::PopID();
        ImGui::End();
        ImGui::PopStyleVar();
        drawn_[sel] = area;
        continue;
      }
      // Pointer-driven controls: the shell sends the mouse to them through the EventSystem.
      ImU32 edge = live ? IM_COL32(255, 255, 255, 200 * alpha) : IM_COL32(140, 140, 140, 140 * alpha);
      if (auto* toggle = dynamic_cast<Toggle*>(sel)) {
        float box = std::min(h, 22.0f);
        ImVec2 b0(lo.x + 2.0f, lo.y + (h - box) * 0.5f), b1(b0.x + box, b0.y + box);
        draw->AddRect(b0, b1, edge, 3.0f, 0, 2.0f);
        if (toggle->isOn()) draw->AddRectFilled(ImVec2(b0.x + 4, b0.y + 4), ImVec2(b1.x - 4, b1.y - 4), edge, 2.0f);
      } else if (auto* touch = dynamic_cast<TouchButton*>(sel)) {
        ImVec2 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
        float radius = std::min(w, h) * 0.5f;
        if (touch->isPressed()) draw->AddCircleFilled(centre, radius, IM_COL32(255, 255, 255, 90 * alpha), 32);
        draw->AddCircle(centre, radius, edge, 32, 2.5f);
        auto* art = o.getComponent<Image>();
        bool named = o.getComponentInChildren<Text>() || (art && !art->sprite().empty());
        if (!named) {  // unlabelled: show which virtual button it drives
          ImVec2 extent = ImGui::CalcTextSize(touch->buttonName.c_str());
          draw->AddText(ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), edge, touch->buttonName.c_str());
        }
      } else if (auto* stick = dynamic_cast<TouchJoystick*>(sel)) {
        ImVec2 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
        float radius = std::min(w, h) * 0.5f;
        draw->AddCircle(centre, radius, edge, 32, 2.5f);
        Vec2 v = stick->value();
        draw->AddCircleFilled(ImVec2(centre.x + v.x * radius * 0.6f, centre.y - v.y * radius * 0.6f), radius * 0.35f,
                              IM_COL32(255, 255, 255, 150 * alpha), 24);
      } else {
        // A button: its own picture (if any) fills it; a frame shows that it can be pressed.
        if (!o.getComponent<Image>()) draw->AddRectFilled(lo, hi, IM_COL32(40, 70, 120, 220 * alpha), 6.0f);
        draw->AddRect(lo, hi, edge, 6.0f, 0, 1.5f);
      }
      if (!live) draw->AddRectFilled(lo, hi, IM_COL32(0, 0, 0, 90 * alpha), 6.0f);
      drawn_[sel] = area;
    }
  }
  draw->PopClipRect();
  for (GameObject* child : o.transform().children()) paintPlaced(*child, area, alpha, windowSize);
}

void WidgetPainter::paintPanel(GameObject& panel, const std::string& title, const Vec2& windowSize, bool rootItself) {
  // Panels flow down in columns, each at most as tall as the room left in its column (it
  // scrolls beyond that); a column with little room left starts the next one.
  if (flowCursor_.y > kPanelGap && windowSize.y - flowCursor_.y < kPanelMinRoom) nextColumn();
  ImGui::SetNextWindowPos(ImVec2(flowCursor_.x, flowCursor_.y), ImGuiCond_Always);
  ImGui::SetNextWindowSizeConstraints(ImVec2(120.0f, 0.0f),
                                      ImVec2(kPanelMaxWidth, std::max(80.0f, windowSize.y - flowCursor_.y - kPanelGap)));
  ImGui::PushID(&panel);
  ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove;
  if (ImGui::Begin((title + "##" + std::to_string(reinterpret_cast<uintptr_t>(&panel))).c_str(), nullptr, flags)) {
    if (rootItself) paintComponents(panel, Style{});
    else paintNode(panel, Style{}, 0);
  }
  ImVec2 size = ImGui::GetWindowSize();
  ImGui::End();
  ImGui::PopID();
  columnWidth_ = std::max(columnWidth_, size.x);
  flowCursor_.y += size.y + kPanelGap;
}

void WidgetPainter::nextColumn() {
  flowCursor_.x += columnWidth_ + kPanelGap;
  flowCursor_.y = kPanelGap;
  columnWidth_ = 0.0f;
}

void WidgetPainter::paintNode(GameObject& o, Style style, int depth) {
  if (o.isDestroyed() || !o.activeInHierarchy()) return;
  for (auto* group : o.getComponents<CanvasGroup>())
    if (group->isActiveAndEnabled()) style.alpha *= group->alpha();
  if (style.alpha <= 0.001f) return;
  ImGui::PushID(&o);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, style.alpha);
  paintComponents(o, style);
  bool indent = depth > 0 && !o.transform().children().empty();
  if (indent) ImGui::Indent(8.0f);
  for (GameObject* child : o.transform().children()) paintNode(*child, style, depth + 1);
  if (indent) ImGui::Unindent(8.0f);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void WidgetPainter::paintControl(Selectable* sel, GameObject& o, float width) {
  auto* asSlider = dynamic_cast<Slider*>(sel);
  bool gauge = asSlider && !asSlider->interactable();  // shown at full strength: it is meant to be read
  ImGui::BeginDisabled(!sel->canOperate() && !gauge);
  Ref<Selectable> ref(sel);
  if (dynamic_cast<Button*>(sel)) {
    if (ImGui::Button(labelOf(o, ownedParts_).c_str()))
      queue([ref] {
        if (auto* b = dynamic_cast<Button*>(ref.get())) b->click();
      });
  } else if (auto* toggle = dynamic_cast<Toggle*>(sel)) {
    bool on = toggle->isOn();
    if (ImGui::Checkbox(labelOf(o, ownedParts_).c_str(), &on))
      queue([ref] {
        if (auto* t = dynamic_cast<Toggle*>(ref.get())) t->tap();
      });
  } else if (auto* slider = dynamic_cast<Slider*>(sel)) {
    // The picture below a slider is its fill, drawn here in its colour up to the value.
    Image* fill = nullptr;
    for (auto* image : o.getComponentsInChildren<Image>())
      if (&image->gameObject() != &o) {
        fill = image;
        ownedParts_.insert(image);
        break;
      }
    float v = slider->value();
    float span = slider->maxValue() - slider->minValue();
    float fraction = span > 0.0f ? (v - slider->minValue()) / span : 0.0f;
    if (fill) ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ImGui::ColorConvertU32ToFloat4(toImColor(fill->color())));
    if (gauge) {
      // A slider the player cannot move is a gauge (a notice's countdown, the experience bar).
      ImGui::ProgressBar(fraction, ImVec2(width > 0.0f ? width : 200.0f, 0.0f), "");
    } else {
      ImGui::SetNextItemWidth(width > 0.0f ? width : 200.0f);
      if (ImGui::SliderFloat(o.name().c_str(), &v, slider->minValue(), slider->maxValue()))
        queue([ref, v] {
          if (auto* s = dynamic_cast<Slider*>(ref.get())) s->drag(v);
        });
    }
    if (fill) ImGui::PopStyleColor();
  } else if (auto* dropdown = dynamic_cast<Dropdown*>(sel)) {
    const auto& options = dropdown->options();
    int chosen = dropdown->value();
    const char* shown = chosen >= 0 && chosen < static_cast<int>(options.size()) ? options[chosen].c_str() : "";
    ImGui::SetNextItemWidth(width > 0.0f ? width : 200.0f);
    if (ImGui::BeginCombo(o.name().c_str(), shown)) {
      for (int i = 0; i < static_cast<int>(options.size()); ++i)
        if (ImGui::Selectable(options[i].c_str(), i == chosen))
          queue([ref, i] {
            if (auto* d = dynamic_cast<Dropdown*>(ref.get())) d->choose(i);
          });
      ImGui::EndCombo();
    }
  } else if (auto* field = dynamic_cast<InputField*>(sel)) {
    // The field being typed in keeps its own buffer; the others show the game's text.
    std::string buffer = field == typingIn_ ? typed_ : field->text();
    ImGui::SetNextItemWidth(width > 0.0f ? width : 240.0f);
    ImGuiInputTextFlags flags = field->readOnly() ? ImGuiInputTextFlags_ReadOnly : 0;
    ImGui::InputText(o.name().c_str(), &buffer, flags);
    if (ImGui::IsItemActive()) {
      typingIn_ = field;
      typed_ = buffer;
    } else if (field == typingIn_) {
      typingIn_ = nullptr;
    }
    if (ImGui::IsItemDeactivatedAfterEdit())
      queue([ref, buffer] {
        if (auto* f = dynamic_cast<InputField*>(ref.get())) f->type(buffer);
      });
  } else if (dynamic_cast<TouchButton*>(sel)) {
    ImGui::Button(labelOf(o, ownedParts_).c_str(), ImVec2(72.0f, 40.0f));
    if (ImGui::IsItemActivated())
      queue([ref] {
        if (auto* t = dynamic_cast<TouchButton*>(ref.get())) t->pointerDown();
      });
    if (ImGui::IsItemDeactivated())
      queue([ref] {
        if (auto* t = dynamic_cast<TouchButton*>(ref.get())) t->pointerUp();
      });
  } else if (dynamic_cast<TouchJoystick*>(sel)) {
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton(o.name().c_str(), ImVec2(96.0f, 96.0f));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddCircle(ImVec2(at.x + 48.0f, at.y + 48.0f), 46.0f, IM_COL32(255, 255, 255, 200), 32, 2.0f);
    // The pointer's travel from where it landed, in canvas units (y up).
    ImVec2 mouse = ImGui::GetIO().MousePos, press = ImGui::GetIO().MouseClickedPos[0];
    Vec2 landed(press.x, -press.y), now(mouse.x, -mouse.y);
    if (ImGui::IsItemActivated())
      queue([ref, landed] {
        if (auto* j = dynamic_cast<TouchJoystick*>(ref.get())) j->pointerDown(landed);
      });
    if (ImGui::IsItemActive())
      queue([ref, now] {
        if (auto* j = dynamic_cast<TouchJoystick*>(ref.get())) j->drag(now);
      });
    if (ImGui::IsItemDeactivated())
      queue([ref] {
        if (auto* j = dynamic_cast<TouchJoystick*>(ref.get())) j->pointerUp();
      });
  }
  drawn_[sel] = {Vec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y),
                 Vec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y)};
  ImGui::EndDisabled();
}

bool WidgetPainter::paintComponents(GameObject& o, const Style& style) {
  bool drew = false;
  for (auto& owned : o.components()) {
    Component* c = owned.get();
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* sel = dynamic_cast<Selectable*>(c)) {
      paintControl(sel, o, 0.0f);
      drew = true;
    } else if (auto* text = dynamic_cast<Text*>(c)) {
      if (ownedParts_.count(text) || text->text().empty()) continue;
      // Without a layout a bare value ("Bia", "0/100") says what it is by its object's name.
      if (o.name() != "Text") {
        ImGui::TextDisabled("%s", o.name().c_str());
        ImGui::SameLine();
      }
      drawn_[text] = drawRichTextHere(parseRichText(text->text(), text->color(), static_cast<float>(text->fontSize())),
                                      kPanelMaxWidth - 24.0f);
      drew = true;
    } else if (auto* image = dynamic_cast<Image*>(c)) {
      if (ownedParts_.count(image)) continue;
      ImVec2 at = ImGui::GetCursorScreenPos();
      drawImage(ImGui::GetWindowDrawList(), *image, at, ImVec2(at.x + kImageWidth, at.y + kImageHeight), style.alpha);
      ImGui::Dummy(ImVec2(kImageWidth, kImageHeight));
      drawn_[image] = {Vec2(at.x, at.y), Vec2(at.x + kImageWidth, at.y + kImageHeight)};
      drew = true;
    }
  }
  return drew;
}

void WidgetPainter::paintNameplates(const std::vector<GameObject*>& worldObjects, const Mat4& viewProjection,
                                    const Vec2& windowSize, const Vec3& eye) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  for (GameObject* root : worldObjects) {
    // Every shown text and picture of the plate, each at its object's point; parts that meet
    // at one point (a name and a ping on the same plate) stack upwards in tree order.
    std::vector<std::pair<Vec2, float>> stacks;  // a point on screen, and how high its stack is
    for (Graphic* g : root->getComponentsInChildren<Graphic>()) {
      if (!g->isActiveAndEnabled() || g->gameObject().getComponentInParent<Canvas>()) continue;
      const GameObject& o = g->gameObject();
      float distance = glm::length(o.transform().position() - eye);
      if (distance > kNameplateReach) continue;
      auto at = projectToWindow(viewProjection, o.transform().position(), windowSize);
      if (!at) continue;
      // Plates shrink with distance, as they would in the world, but stay readable.
      float scale = std::clamp(10.0f / std::max(distance, 0.1f), 0.65f, 1.2f);
      std::vector<TextRun> runs;
      Vec2 extent(16.0f * scale);
      if (auto* text = dynamic_cast<Text*>(g)) {
        if (text->text().empty()) continue;
        runs = parseRichText(text->text(), text->color(), 16.0f * scale);
        extent = layoutRichText(nullptr, Vec2(0.0f), runs, 0.0f, 1.0f);
      }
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

std::optional<WidgetPainter::ScreenRect> WidgetPainter::drawnRect(const Component* widget) const {
  auto it = drawn_.find(widget);
  if (it == drawn_.end()) return std::nullopt;
  return it->second;
}

void WidgetPainter::runQueued() {
  auto actions = std::move(queued_);
  queued_.clear();
  for (auto& action : actions) action();
}

}  // namespace tarrow::render
