/*
 * Keeps half-typed text from frame to frame, since ImGui's buffer is refilled from shown() each
 * frame, and queues the result once editing ends.
 */
#include "platform/render/FieldTyping.h"

#include <imgui.h>

#include "platform/engine/Object.h"
#include "platform/ui/InputField.h"

namespace tarrow::render {

std::string FieldTyping::shown(const InputField& field) const {
  return &field == typingIn_ ? typed_ : field.text();
}

void FieldTyping::afterItem(InputField& field, const std::string& buffer, std::vector<std::function<void()>>& queued) {
  if (ImGui::IsItemActive()) {
    typingIn_ = &field;
    typed_ = buffer;
  } else if (&field == typingIn_) {
    typingIn_ = nullptr;
  }
  if (ImGui::IsItemDeactivatedAfterEdit())
    queued.push_back([ref = Ref<InputField>(&field), buffer] {
      // The field may be gone by the time the queue runs.
      if (auto* f = ref.get()) f->type(buffer);
    });
}

}  // namespace tarrow::render
