#pragma once
// The on-screen control layout editor "__editarhud": the match's touch controls on their
// canvas, ready to be dragged, with a size slider, an opacity slider, a reset button and the
// way back to the menu.
namespace tarrow {

class App;

inline constexpr const char* kEditarHudSceneName = "__editarhud";

void registerEditarHudScene(App& app);
void buildEditarHudScene(App& app);

}  // namespace tarrow
