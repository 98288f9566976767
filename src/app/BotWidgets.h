#pragma once
// How a bot device finds what a player sees: the shown object at a path from a root object
// ("Canvas/Lobby/btn_ranked") and the widget on it.
#include <string>

#include "platform/engine/App.h"

namespace tarrow::app {

inline GameObject* shownAt(App& app, const std::string& path) { return app.find("/" + path); }

template <class W>
W* widgetAt(App& app, const std::string& path) {
  GameObject* o = shownAt(app, path);
  return o ? o->getComponent<W>() : nullptr;
}

}  // namespace tarrow::app
