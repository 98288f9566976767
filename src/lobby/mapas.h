#pragma once
// The lobby's selection state: which custom-catalogue entry and player-count option the
// room-creation card shows, the card's and the inside-room card's widgets, the three room
// panels, and whether the player asked for ranked matchmaking. A new lobby screen starts
// it afresh (entry 0, option 0, not ranked).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace tarrow {

class Catalogue;

struct mapas {
  int currentSelectMapa = 0;              ///< selected entry of the custom catalogue
  int currentSelectMod = 0;               ///< selected player-count option
  std::vector<std::string> modos;         ///< names of the player-count options
  std::vector<uint8_t> maxPlayersModo;    ///< room size of each option, same order
  uint8_t maxPlayerSelectd = 5;           ///< room size of the selected option

  // the room-creation card
  Ref<InputField> Sala_C_codigoSala;      ///< the join-by-code input
  Ref<Text> Sala_C_tituloTxt;
  Ref<Text> Sala_C_descricaoTxt;
  Ref<Image> Sala_C_icon;
  Ref<Text> Sala_C_modoSelecionado;

  // authored lists the lobby does not read (the catalogue entries carry these)
  std::vector<std::string> mapa_icon, mapa_titulo, mapa_descricao, map_nameResource;

  // the inside-room card
  Ref<Text> Sala_P_tituloTxt;
  Ref<Text> Sala_P_descricaoTxt;
  Ref<Image> Sala_P_icon;
  Ref<Text> Sala_P_jogaodres;             ///< player count "n/size"
  Ref<Text> Sala_P_codsala;               ///< room name
  Ref<GameObject> btn_stargamePersonalizado;  ///< the master's start button

  // the three room panels
  Ref<GameObject> CreateOrJoinRoom;
  Ref<GameObject> InSideRoom;
  Ref<GameObject> InSideRoomRankead;

  bool Rankead = false;                   ///< ranked matchmaking asked for: the inside-room card stays closed

  /// Takes the player-count options from the catalogue.
  void setOptions(const Catalogue& catalogue);
  /// The card shows custom entry `id` (title, description, picture).
  void SelectMapa(const Catalogue& catalogue, int id);
  /// The card shows option `id`; `maxPlayerSelectd` becomes its size.
  void SelectMod(int id);
  void NextAndBackMapa(const Catalogue& catalogue, bool next);
  void NextAndBackMod(bool next);
};

}  // namespace tarrow
