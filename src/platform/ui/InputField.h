#pragma once
// A text entry field. A locked (read-only) field shows its text but takes no typing.
#include <string>

#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace tarrow {

class InputField : public Selectable {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  /// Sets the text from code (the character limit applies, as it does to typing).
  void setText(std::string text);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool locked) { readOnly_ = locked; }
  /// Characters allowed (counted as UTF-8 code points); 0 means no limit.
  int characterLimit() const { return limit_; }
  void setCharacterLimit(int limit) { limit_ = limit; }
  /// The player types a whole text and leaves the field; false when locked or not operable.
  bool type(const std::string& text);

 private:
  std::string text_;
  bool readOnly_ = false;
  int limit_ = 0;
};

}  // namespace tarrow
