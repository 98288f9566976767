#pragma once
// Typing into an input field drawn as an ImGui text field: while it has the keyboard it shows
// what has been typed so far, otherwise the game's text; the game hears of the text (through
// type(), so its character limit holds) once editing ends. The painter and the inspector
// each keep one.
#include <functional>
#include <string>
#include <vector>

namespace tarrow {
class InputField;
}

namespace tarrow::render {

class FieldTyping {
 public:
  /// Whether the field has the keyboard.
  bool typing(const InputField& field) const { return &field == typingIn_; }
  /// What the field's ImGui box holds this frame.
  std::string shown(const InputField& field) const;
  /// Right after the field's ImGui text item: notes who has the keyboard and, when editing
  /// ended with a change, queues the text for the field.
  void afterItem(InputField& field, const std::string& buffer, std::vector<std::function<void()>>& queued);

 private:
  const InputField* typingIn_ = nullptr;  // compared only
  std::string typed_;                     // what has been typed into it so far
};

}  // namespace tarrow::render
