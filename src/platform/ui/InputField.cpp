/*
 * Stores text cut to the character limit and announces changes; typed text takes the same path as
 * text set by code, then ends the edit even when nothing changed.
 */
#include "platform/ui/InputField.h"

namespace tarrow {

namespace {
std::string truncateCodePoints(const std::string& s, int limit) {
  if (limit <= 0) return s;
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Cutting only where a new code point starts keeps multi-byte characters whole.
      if (count == limit) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}
}  // namespace

void InputField::setText(std::string text) {
  text = truncateCodePoints(text, limit_);
  if (text == text_) return;
  text_ = std::move(text);
  onValueChanged.invoke(text_);
}

bool InputField::type(const std::string& text) {
  if (readOnly_ || !canOperate()) return false;
  setText(text);
  onEndEdit.invoke(text_);
  return true;
}

}  // namespace tarrow
