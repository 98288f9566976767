/*
 * Strips the rich-text tags it knows in one pass and copies everything else through.
 */
#include "platform/ui/Text.h"

namespace tarrow {

std::string Text::plainText() const {
  static constexpr const char* kTags[] = {"color", "b", "i", "size", "u", "s", "material"};
  std::string out;
  out.reserve(text_.size());
  for (size_t i = 0; i < text_.size();) {
    if (text_[i] == '<') {
      size_t close = text_.find('>', i);
      if (close != std::string::npos) {
        std::string_view tag(text_.data() + i + 1, close - i - 1);
        if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
        // Both "/color" and "color=cyan" are reduced to "color" for the lookup.
        tag = tag.substr(0, tag.find('='));
        bool known = false;
        for (const char* k : kTags) known = known || tag == k;
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // Unknown tags and a '<' with no closing '>' stay as ordinary text.
    out += text_[i++];
  }
  return out;
}

}  // namespace tarrow
