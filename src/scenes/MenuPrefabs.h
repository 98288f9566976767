#pragma once
// The prefabs the menu screens copy: the pop-up notice, ranking rows, mailbox rows,
// roster rows, friend rows and room-list rows.
namespace tarrow {

class App;

void registerMenuPrefabs(App& app);

}  // namespace tarrow
