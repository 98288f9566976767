#pragma once
// The networked state of one player: alive flag, the last received pose and how far the copy
// was from it, the animation values, outfit indices, dash and attack flags, the animation set
// and the hand effect. A plain record owned by the player controller; obstacles read `Dash`,
// the scene controller counts `alive`.
#include <array>
#include <cstdint>
#include <string>

#include "platform/engine/Maths.h"
#include "platform/engine/Object.h"

namespace tarrow {

class Animator;
class GameObject;
class ParticleSystem;
class Rigidbody;

struct Serealize_NetConfig {
  bool alive = true;                       ///< still in the race
  Vec3 m_NetworkPosition{0.0f};            ///< last received world position
  Quat m_NetworkRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float m_Distance = 0.0f;                 ///< units between the body and m_NetworkPosition when received
  float m_Angle = 0.0f;                    ///< degrees between the body and m_NetworkRotation when received
  float lag = 0.0f;                        ///< seconds from sending to receiving the last update
  Ref<Animator> anim;
  float VerticalSpeed = 0.0f, PlanarSpeed = 0.0f, HorizontalAxis = 0.0f, VerticalAxis = 0.0f, Height = 0.0f;
  bool Grounded = false, Stable = false;
  bool Dash = false;                       ///< a dash is in progress (0.8 s from the dash action)
  bool Dance = false, JetPack = false;
  Ref<Rigidbody> rigdb;
  Ref<GameObject> graph_correction;        ///< child put back at local (0, 0, 0) at start
  int32_t skin = -1, head = -1, schould = -1, hand = -1;  ///< outfit indices, −1 = none
  bool finishGame = false;                 ///< the finish sequence has run
  Ref<GameObject> mesh;
  int32_t animeType = 0;                   ///< 1 = ninja animation set
  Ref<GameObject> Mesh_EffectIce, Mesh_effectFire, MeshPrincipal;  ///< dissolve meshes carry a "_Cutoff" material
  std::string shatter = "ShatterEffect";   ///< effect prefab spawned when a dissolve ends
  std::string runtimeAnimatorController = "normal";
  std::string runtimeAnimatorControllerNinja = "ninja";
  bool activeEffectDead = false;
  Ref<GameObject> items_accessories, items_head, items_schould;
  bool attack = false;                     ///< a punch is in progress
  bool hit = false;                        ///< travels on the stream; nothing sets it
  std::string particle_hit = "HitEffect";  ///< effect prefab spawned when struck
  std::string hitclip = "hit";
  std::string flagEffect = "FlagEffect";   ///< effect prefab of the flag emote
  Ref<GameObject> pos_bandeirao;
  bool bandeiraoActive = false;
  std::array<Ref<GameObject>, 2> effectHand;  ///< fire-fist effects, one per hand
  bool EffectHand = false;                 ///< the fire-fist cosmetic is on
  Ref<GameObject> btn_bandeirao;           ///< the emote button on the owner's screen
};

}  // namespace tarrow
