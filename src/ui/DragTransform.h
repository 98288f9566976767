#pragma once
// Puts an on-screen control where the player left it in the layout editor: its saved
// position, and for a control that has been moved, the size divisor and opacity chosen for
// all controls. Placed on every touch control (editor and match scenes); it applies the
// saved layout once, in the first late step after the control starts. In the editor
// (`edit`) the player drags the control and each move is stored at once.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"
#include "platform/ui/PointerEvents.h"

namespace tarrow {

class Canvas;
class RectTransform;

class DragTransform : public Component,
                      public PointerDownHandler,
                      public BeginDragHandler,
                      public DragHandler,
                      public EndDragHandler {
 public:
  Ref<Canvas> canvas;          ///< found above the control when left empty
  Ref<RectTransform> item;     ///< the control's own rectangle when left empty
  Vec3 tamaho{1.0f};           ///< design scale, kept when the control starts
  bool edit = false;           ///< dragging allowed (the editor only)
  Vec2 defaultPosition{0.0f};  ///< design anchored position (canvas units), kept at start
  bool start = false;          ///< the saved layout has been applied once

  /// Applies the saved layout (or the design one when the control was never moved).
  void att();

  void handlePointerDown(const PointerEventData& event) override;
  void handleBeginDrag(const PointerEventData& event) override;
  void handleDrag(const PointerEventData& event) override;
  void handleEndDrag(const PointerEventData& event) override;

 protected:
  void Start() override { keepDesign(); }
  void LateUpdate() override;

 private:
  void keepDesign();
  /// Moves the control by the pointer's travel (in canvas units) and stores where it is.
  void follow(const PointerEventData& event);
  std::string key(const char* prefix) const;
  bool designKept_ = false;
};

}  // namespace tarrow
