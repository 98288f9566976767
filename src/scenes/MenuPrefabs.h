#pragma once
// The prefabs the menu screens copy: the pop-up notice, ranking rows and mailbox rows.
namespace tarrow {

class App;

void registerMenuPrefabs(App& app);

}  // namespace tarrow
