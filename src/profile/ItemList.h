#pragma once
// The owned-item lists of the profile (`skins`, `acessorios`, `avatars`, `emoji`, `efeitos`):
// decimal item ids joined by "_" ("_3_12"). Readers ignore empty pieces and anything that is
// not the plain decimal text of an id; an append rewrites the list well-formed (each id once,
// no empty or stray pieces) and adds "_" and the new id at the end.
#include <string>
#include <string_view>
#include <vector>

namespace tarrow::itemlist {

/// The effect id (in `efeitos`) that records the ninja animation, bought or won.
inline constexpr int kNinjaAnimationEffect = 3;

/// The ids of the list in order, each once; malformed pieces are skipped.
std::vector<int> ids(std::string_view list);
/// True when a piece of the list is the decimal text of the id.
bool owns(std::string_view list, int id);
/// The list rewritten from its ids (each once, no empty or stray pieces); a list that began
/// with an id (the emote list "0_4") keeps that form. "" and "_" stay as they are.
std::string wellFormed(std::string_view list);
/// Appends the id unless owned; true when it was appended. With `emptyMeansZero` an empty
/// list is read as "0" (the emote every player owns) before the append.
bool append(std::string& list, int id, bool emptyMeansZero = false);

}  // namespace tarrow::itemlist
