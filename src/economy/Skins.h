#pragma once
// What a character wears: the skin material (its name and colour) and one accessory in each of three categories
// (head, hand, shoulder). On the menu character the choices are stored on the device and
// shown again at the next start; the match player sends them to the other players, whose
// copies show them through the network variants, which store nothing.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Renderer.h"

namespace tarrow {

class Animator;

/// One accessory of a category: its name and the object shown on the character.
struct acessorios {
  std::string Name;
  Ref<GameObject> Objeto;
};

struct CategoriaAcessorios {
  std::vector<acessorios> Head, Hand, Schould;  ///< the accessory id is the index in its list
};

class Skins : public Component {
 public:
  Ref<GameObject> personagem;          ///< the character whose mesh takes the skin material
  std::vector<Material> materias;      ///< skin materials by skin id (name and colour)
  int currentSkin = 0;
  bool lobby = false;                  ///< the menu character
  Ref<Animator> player_in_lobby;
  CategoriaAcessorios Acessorios;

  /// Applies the stored choices ("skinsave", "skinsavehead", …) that exist; a character that
  /// already follows another player's outfit keeps it. The menu character may then dance.
  void Start() override;

  void colocarSkin(int id);
  void activeHead(int id);
  void activeHand(int id);
  void activeSchould(int id);
  /// Takes off the hand and shoulder accessories (the head one stays) and stores −1 for both.
  void desactiveIntem();

  void colocarSkinNetwork(int id);
  void activeHeadNetwork(int id);
  void activeHandNetwork(int id);
  void activeSchouldNetwork(int id);

  /// With the wave chosen ("Anim_Emoji" = 0), the menu character dances one of two dances.
  void animattionLobby();

  /// The material the character's mesh shows; empty without a mesh.
  std::string shownMaterial() const;
  /// The accessory shown in a category, −1 for none.
  static int shown(const std::vector<acessorios>& category);

 private:
  void applySkin(int id);
  static void showOnly(std::vector<acessorios>& category, int id);
  Renderer* mesh() const;
  bool networkControlled_ = false;
};

}  // namespace tarrow
