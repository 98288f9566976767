#pragma once
// Dresses a character for the outfit: the skin materials (name and colour) on its mesh and the accessory
// objects of the three categories (hidden until chosen), all from the authored catalogue, so
// the menu character and every match character wear the same items by the same ids. Also the
// emote objects shown above a match character.
#include <string>

#include "platform/engine/App.h"

namespace tarrow {

class Skins;

/// Adds the outfit to a character: a mesh on `model` (kept when it has one) and the accessory
/// objects under the three holders.
Skins* addOutfit(App& app, GameObject* character, GameObject* model, GameObject* head, GameObject* hand,
                 GameObject* schould);

/// The prefab name of an emote shown above a character.
std::string emotePrefab(int id);
/// Registers the emote prefabs, one per emote of the catalogue.
void registerEmotePrefabs(App& app);

}  // namespace tarrow
