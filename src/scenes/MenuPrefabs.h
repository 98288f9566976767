#pragma once
// The prefabs the menu screens copy: the pop-up notice, ranking rows, mailbox rows, roster
// rows, friend rows and room-list rows. Their layout is the screen file
// assets/screens/loby/rows.json; here the row components get the names the file uses.
namespace tarrow {

class App;

/// Registers the rows' component types and loads their templates from the screen file.
void registerMenuPrefabs(App& app);

}  // namespace tarrow
