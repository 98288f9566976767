/*
 * Shows the live widget tree as plain ImGui windows and lets a developer operate it. paint()
 * chooses the panels, paintPanel() places each one, and paintNode() walks its objects, handing
 * components to paintComponents() and controls to paintControl(). Nothing in the game changes
 * during that walk: operations go into queued_ as closures, and runQueued() carries them out
 * later, so a click cannot alter the lists being iterated.
 */
#include "platform/render/Inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchJoystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tarrow::render {

namespace {

constexpr float kPanelGap = 8.0f;
constexpr float kPanelMinRoom = 240.0f;  // pixels a column must have left to take another panel

// Searches depth first and stops at the first live Graphic or Selectable, so that branches with
// nothing to show get no panel. An inactive object hides its whole branch.
bool holdsWidgets(const GameObject& o) {
  if (!o.activeInHierarchy()) return false;
  for (auto& c : o.components())
    if (!c->isDestroyed() && (dynamic_cast<const Graphic*>(c.get()) || dynamic_cast<const Selectable*>(c.get())))
      return true;
  for (auto* child : o.transform().children())
    if (holdsWidgets(*child)) return true;
  return false;
}

}  // namespace

void Inspector::paint(App& app, const Vec2& windowSize) {
  // The set holds plain pointers to Texts, so it is rebuilt for each paint and not carried over to
  // a frame in which they may be gone.
  labels_.clear();
  flowCursor_ = Vec2(kPanelGap);
  columnWidth_ = 0.0f;
  ImGui::PushFont(nullptr);
  for (GameObject* root : app.world().objects()) {
    // Objects with a parent are skipped here because the walk reaches them from their root.
    if (root->isDestroyed() || root->transform().parent() || !holdsWidgets(*root)) continue;
    if (!root->getComponent<Canvas>()) {
      paintPanel(*root, root->name(), windowSize);
      continue;
    }
    // Under a canvas each child gets a panel of its own, titled like "Root/Child".
    for (GameObject* child : root->transform().children())
      if (!child->isDestroyed() && holdsWidgets(*child)) paintPanel(*child, root->name() + "/" + child->name(), windowSize);
  }
  ImGui::PopFont();
}

// In a window 720 high, a cursor at 500 leaves 220, under the 240 wanted, so a new column starts.
// A cursor still at the top takes the panel however low the window is, which avoids empty columns.
void Inspector::paintPanel(GameObject& panel, const std::string& title, const Vec2& windowSize) {
  // Panels flow down in columns, each at most as tall as the room left in its column (it
  // scrolls beyond that); a column with little room left starts the next one.
  if (flowCursor_.y > kPanelGap && windowSize.y - flowCursor_.y < kPanelMinRoom) nextColumn();
  ImGui::SetNextWindowPos(ImVec2(flowCursor_.x, flowCursor_.y), ImGuiCond_Always);
  ImGui::SetNextWindowSizeConstraints(ImVec2(120.0f, 0.0f),
                                      ImVec2(kPanelMaxWidth, std::max(80.0f, windowSize.y - flowCursor_.y - kPanelGap)));
  ImGui::SetNextWindowBgAlpha(0.92f);
  ImGui::PushID(&panel);
  ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove;
  // ImGui tells windows apart by name, not by the ID stack. The address after ## is not displayed
  // but keeps two panels with the same title from merging into one window.
  if (ImGui::Begin((title + "##inspect" + std::to_string(reinterpret_cast<uintptr_t>(&panel))).c_str(), nullptr, flags))
    paintNode(panel, 1.0f, 0);
  // GetWindowSize() speaks of the current window, so it must come before End(), and End() is due
  // even when Begin() returned false.
  ImVec2 size = ImGui::GetWindowSize();
  ImGui::End();
  ImGui::PopID();
  columnWidth_ = std::max(columnWidth_, size.x);
  flowCursor_.y += size.y + kPanelGap;
}

void Inspector::nextColumn() {
  flowCursor_.x += columnWidth_ + kPanelGap;
  flowCursor_.y = kPanelGap;
  columnWidth_ = 0.0f;
}

// alpha is passed by value, so a group dims its own object and everything below it but not its
// siblings.
void Inspector::paintNode(GameObject& o, float alpha, int depth) {
  if (o.isDestroyed() || !o.activeInHierarchy()) return;
  for (auto* group : o.getComponents<CanvasGroup>())
    if (group->isActiveAndEnabled()) alpha *= group->alpha();
  ImGui::PushID(&o);
  // Only the drawing is held at 0.3, to stay readable: groups of 0.5 and 0.2 pass 0.1 on to the
  // children.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::max(alpha, 0.3f));
  paintComponents(o, alpha);
  bool indent = depth > 0 && !o.transform().children().empty();
  if (indent) ImGui::Indent(8.0f);
  for (GameObject* child : o.transform().children()) paintNode(*child, alpha, depth + 1);
  if (indent) ImGui::Unindent(8.0f);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void Inspector::paintComponents(GameObject& o, float alpha) {
  for (auto& owned : o.components()) {
    Component* c = owned.get();
    if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* sel = dynamic_cast<Selectable*>(c)) {
      paintControl(sel, o);
    } else if (auto* text = dynamic_cast<Text*>(c)) {
      // A node's components are painted before its children, so a label nested in a control is
      // already in labels_ here and is not shown twice.
      if (labels_.count(text) || text->text().empty()) continue;
      ImGui::TextDisabled("%s", o.name().c_str());
      ImGui::SameLine();
      ImGui::TextWrapped("%s", text->text().c_str());
    } else if (auto* image = dynamic_cast<Image*>(c)) {
      ImGui::TextDisabled("%s", o.name().c_str());
      ImGui::SameLine();
      Color k = image->color();
      ImGui::ColorButton("##colour", ImVec4(k.r, k.g, k.b, k.a), ImGuiColorEditFlags_NoTooltip, ImVec2(14, 14));
      ImGui::SameLine();
      ImGui::Text("%s  fill %.2f", image->sprite().empty() ? "(colour)" : image->sprite().c_str(), image->fillAmount());
    }
  }
}

void Inspector::paintControl(Selectable* sel, GameObject& o) {
  std::string label = o.name();
  if (auto* t = o.getComponentInChildren<Text>()) {
    labels_.insert(t);
    if (!t->plainText().empty()) label = o.name() + " \"" + t->plainText() + "\"";
  }
  ImGui::BeginDisabled(!sel->canOperate());
  // The closures keep this Ref instead of the raw pointer, as the control may be gone when they
  // run; the dynamic_cast of a null pointer is null, and the action then does nothing.
  Ref<Selectable> ref(sel);
  if (dynamic_cast<Button*>(sel)) {
    if (ImGui::Button(label.c_str()))
      queue([ref] {
        if (auto* b = dynamic_cast<Button*>(ref.get())) b->click();
      });
  } else if (auto* toggle = dynamic_cast<Toggle*>(sel)) {
    // ImGui flips only this copy; the toggle itself changes when the queued tap() runs.
    bool on = toggle->isOn();
    if (ImGui::Checkbox(label.c_str(), &on))
      queue([ref] {
        if (auto* t = dynamic_cast<Toggle*>(ref.get())) t->tap();
      });
  } else if (auto* slider = dynamic_cast<Slider*>(sel)) {
    float v = slider->value();
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::SliderFloat(label.c_str(), &v, slider->minValue(), slider->maxValue()))
      queue([ref, v] {
        if (auto* s = dynamic_cast<Slider*>(ref.get())) s->drag(v);
      });
  } else if (auto* dropdown = dynamic_cast<Dropdown*>(sel)) {
    const auto& options = dropdown->options();
    int chosen = dropdown->value();
    // A value outside the options, such as -1, shows an empty box instead of indexing past the
    // list.
    const char* shown = chosen >= 0 && chosen < static_cast<int>(options.size()) ? options[chosen].c_str() : "";
    ImGui::SetNextItemWidth(200.0f);
    if (ImGui::BeginCombo(label.c_str(), shown)) {
      for (int i = 0; i < static_cast<int>(options.size()); ++i)
        if (ImGui::Selectable(options[i].c_str(), i == chosen))
          queue([ref, i] {
            if (auto* d = dynamic_cast<Dropdown*>(ref.get())) d->choose(i);
          });
      ImGui::EndCombo();
    }
  } else if (auto* field = dynamic_cast<InputField*>(sel)) {
    std::string buffer = typing_.shown(*field);
    ImGui::SetNextItemWidth(240.0f);
    ImGui::InputText(label.c_str(), &buffer, field->readOnly() ? ImGuiInputTextFlags_ReadOnly : 0);
    typing_.afterItem(*field, buffer, queued_);
  } else if (auto* touch = dynamic_cast<TouchButton*>(sel)) {
    // Touch buttons and joysticks are only reported as text; nothing is queued for them.
    ImGui::Text("%s (touch button \"%s\")%s", o.name().c_str(), touch->buttonName.c_str(),
                touch->isPressed() ? " pressed" : "");
  } else if (auto* stick = dynamic_cast<TouchJoystick*>(sel)) {
    ImGui::Text("%s (joystick %.2f, %.2f)", o.name().c_str(), stick->value().x, stick->value().y);
  }
  ImGui::EndDisabled();
}

void Inspector::runQueued() {
  // The list is moved out first, so an action that queues another leaves this loop's vector alone
  // and the new one waits for the next call.
  auto actions = std::move(queued_);
  queued_.clear();
  for (auto& action : actions) action();
}

}  // namespace tarrow::render
