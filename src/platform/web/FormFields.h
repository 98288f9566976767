#pragma once
// Form fields of a POST, in the order they are sent.
#include <string>
#include <utility>
#include <vector>

namespace tarrow {

using FormFields = std::vector<std::pair<std::string, std::string>>;

/// "application/x-www-form-urlencoded" body: name=value pairs joined by "&", every byte
/// outside A-Z a-z 0-9 "-._~" percent-encoded (so a space is "%20", "+" is "%2B").
std::string encodeUrlForm(const FormFields& fields);

}  // namespace tarrow
