/*
 * Builds a form body by appending each field's escaped name and value to one string.
 */
#include "platform/web/FormFields.h"

namespace tarrow {

namespace {

void appendEscaped(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    // Unsigned, so bytes above 127 give valid kHex indexes: 0xE9 becomes "%E9".
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

}  // namespace

std::string encodeUrlForm(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // True from the second field on, since even an empty field writes '='.
    if (!out.empty()) out += '&';
    appendEscaped(out, name);
    out += '=';
    appendEscaped(out, value);
  }
  return out;
}

}  // namespace tarrow
