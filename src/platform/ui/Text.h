#pragma once
// A text label. The text may carry rich-text tags ("<color=cyan>Online</color>"); they are
// kept as written and interpreted by the renderer.
#include <string>

#include "platform/ui/Graphic.h"

namespace tarrow {

class Text : public Graphic {
 public:
  Text() = default;
  explicit Text(std::string text) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  /// The text with rich-text tags removed, as a reader sees it.
  std::string plainText() const;
  int fontSize() const { return fontSize_; }
  void setFontSize(int size) { fontSize_ = size; }

  /// Where the lines sit across the text's rectangle.
  enum class Alignment { Left, Center, Right };
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a) { alignment_ = a; }
  /// Where a text shorter than its rectangle sits in its height.
  enum class VerticalAlignment { Top, Middle, Bottom };
  VerticalAlignment verticalAlignment() const { return verticalAlignment_; }
  void setVerticalAlignment(VerticalAlignment a) { verticalAlignment_ = a; }

 private:
  std::string text_;
  int fontSize_ = 14;
  Alignment alignment_ = Alignment::Left;
  VerticalAlignment verticalAlignment_ = VerticalAlignment::Middle;
};

}  // namespace tarrow
