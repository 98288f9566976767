#include "scenes/MatchPrefabs.h"

#include "economy/RewardTables.h"
#include "economy/ativarItemLoja.h"
#include "economy/emojis_Network.h"
#include "match/Impact_Player.h"
#include "match/NetworkConfig.h"
#include "match/Player_NetConfig.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/kit/CharacterState.h"
#include "platform/kit/FollowCamera.h"
#include "platform/kit/TouchCharacterInput.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "scenes/OutfitKit.h"
#include "scenes/SceneKit.h"

namespace tarrow {

namespace {

/// A one-shot effect: it plays at once (the look of the preset of its name in
/// assets/effects.json) and removes itself after its lifetime.
PrefabFactory effect(const char* name, double lifetimeSeconds) {
  return [name, lifetimeSeconds](App& app) {
    GameObject* root = app.createObject(name);
    auto* particles = root->addComponent<ParticleSystem>();
    particles->preset = name;
    particles->playOnAwake = true;
    app.destroy(root, lifetimeSeconds);
    return root;
  };
}

/// A hidden copy of the character whose "_Cutoff" runs from 1 to 0 while it dissolves.
GameObject* dissolveMesh(App& app, const char* name, GameObject* parent, Color colour) {
  // The copy gets an object and renderer of its own, so its material can change without touching
  // the body's. It starts hidden, with the cutoff at the starting end of its run.
  GameObject* mesh = kit::panel(app, name, parent, false);
  auto* renderer = mesh->addComponent<Renderer>();
  renderer->setMesh("character");
  renderer->material().name = "dissolve";
  renderer->material().color = colour;
  renderer->material().setFloat("_Cutoff", 1.0f);
  return mesh;
}

/// The owner's emote panel: one slot per emote of the catalogue, locked unless owned.
void addEmotePanel(App& app, GameObject* root, net::NetworkView* view) {
  auto* emotes = root->addComponent<emojis_Network>();
  emotes->pv = view;
  // The position in this catalogue is the emote's id everywhere. Entry 2 gives the prefab
  // "Emote_2", the button "emoji_2", a slot with id 2 and the call selectEmoji(2), so reordering
  // the catalogue changes what an id means.
  const auto& catalogue = app.shared<RewardTables>().shop.emojis;
  // Only the outer panel starts hidden. The button holder inside is active, so showing canvasGeral
  // is enough to reveal the buttons.
  GameObject* panel = kit::panel(app, "canvasGeral", root, false);
  GameObject* buttons = kit::panel(app, "canvasbtns", panel);
  emotes->canvasGeral = panel;
  emotes->canvasbtns = buttons;
  for (size_t i = 0; i < catalogue.size(); ++i) {
    emotes->emoji.push_back(emotePrefab(static_cast<int>(i)));
    Button* button = kit::button(app, "emoji_" + std::to_string(i), buttons);
    auto* slot = button->gameObject().addComponent<ativarItemLoja>();
    slot->canvas = button->gameObject().addComponent<CanvasGroup>();
    slot->icon = kit::image(app, "icon", &button->gameObject(), catalogue[i].icon);
    slot->id = slot->idLoja = static_cast<int>(i);
    emotes->Canvas_emojis.push_back(slot);
    // The listener holds a Ref and its own copy of the index, so a press after the emote component
    // is gone does nothing.
    button->onClick.addListener([ref = Ref<emojis_Network>(emotes), i] {
      if (auto* e = ref.get()) e->selectEmoji(static_cast<int>(i));
    });
  }
}

/// The character: actor and controller on the root, brain, state, model, camera, effects,
/// sounds and nameplate below it. The controller decides at start whether this copy is the
/// owner's (controls and physics) or a remote one (follows the stream).
GameObject* buildPlayer(App& app) {
  auto batch = app.batch();
  GameObject* root = app.createObject(kPlayerPrefab);
  root->setTag("Player");
  auto* view = root->addComponent<net::NetworkView>();
  auto* actor = root->addComponent<CharacterActor>();
  auto* audio = root->addComponent<AudioSource>();
  audio->spatial = true;  // another player's hit is heard from where it happens
  auto* player = root->addComponent<Player_NetConfig>();
  player->pv = view;
  player->characterActor = actor;
  player->playerAudio = audio;
  player->net.rigdb = actor->body();

  GameObject* brain = app.createObject("Brain", root);
  brain->addComponent<TouchCharacterInput>();
  player->characterBrain = brain->addComponent<CharacterBrain>();
  player->characterState = app.createObject("State", root)->addComponent<CharacterState>();

  GameObject* graph = app.createObject("graph_correction", root);
  player->net.graph_correction = graph;
  GameObject* model = app.createObject("personagem_Model", graph);
  player->personagem_Model = model;
  player->net.MeshPrincipal = model;
  player->net.anim = model->addComponent<Animator>();
  player->net.items_accessories = app.createObject("items_accessories", model);
  player->net.items_head = app.createObject("items_head", model);
  player->net.items_schould = app.createObject("items_schould", model);
  for (int i = 0; i < 2; ++i) {
    GameObject* fist = app.createObject(i == 0 ? "effectHandL" : "effectHandR", model);
    fist->transform().setLocalPosition(Vec3(i == 0 ? -0.55f : 0.55f, 0.72f, 0.05f));  // on the hands
    auto* flames = fist->addComponent<ParticleSystem>();  // the fire punch of the shop's effects
    flames->preset = "FireFist";
    flames->playOnAwake = true;
    fist->setActive(false);
    player->net.effectHand[i] = fist;
  }
  GameObject* impact = app.createObject("trigger_Impact", model);
  impact->transform().setLocalPosition(Vec3(0.0f, 1.2f, 0.7f));
  auto* impactBox = impact->addComponent<BoxCollider>(Vec3(0.6f, 0.6f, 0.8f));
  impactBox->setTrigger(true);
  impactBox->setEnabled(false);
  impact->addComponent<Impact_Player>()->player = root;
  player->trigger_Impact = impactBox;
  player->slash_fx = kit::panel(app, "slash_fx", model, false);
  player->net.Mesh_EffectIce = dissolveMesh(app, "Mesh_EffectIce", model, {0.55f, 0.85f, 1.0f, 1.0f});
  player->net.Mesh_effectFire = dissolveMesh(app, "Mesh_effectFire", model, {1.0f, 0.45f, 0.1f, 1.0f});
  GameObject* flagAnchor = app.createObject("pos_bandeirao", root);
  flagAnchor->transform().setLocalPosition(Vec3(0.0f, 1.0f, -0.3f));
  player->net.pos_bandeirao = flagAnchor;

  player->trail = app.createObject("trail", root)->addComponent<ParticleSystem>();
  player->trail->preset = "DustTrail";
  auto* steps = app.createObject("footStep", root)->addComponent<AudioSource>();
  steps->spatial = true;
  steps->setClip("footstep");
  steps->setLoop(true);
  player->footStep = steps;

  GameObject* camera = app.createObject("my_cam", root);
  camera->setTag("MainCamera");
  camera->setActive(false);
  player->my_cam = camera->addComponent<FollowCamera>();
  player->characterBrain->cameraReference = camera;

  GameObject* plate = app.createObject("Nameplate", root);
  plate->transform().setLocalPosition(Vec3(0.0f, 2.3f, 0.0f));
  player->Name_txt = kit::text(app, "Name_txt", plate);
  player->Guilda_txt = kit::text(app, "Guilda_txt", plate);
  player->VIP_TXT = kit::panel(app, "VIP_TXT", plate, false);
  player->VIP_ASAOBJ = kit::panel(app, "VIP_ASAOBJ", plate, false);
  player->Verificado = kit::panel(app, "Verificado", plate, false);

  // The model's mesh is the body the window draws, in the colour of the skin worn.
  addOutfit(app, root, model, player->net.items_head.get(), player->net.items_accessories.get(),
            player->net.items_schould.get());
  addEmotePanel(app, root, view);
  player->emojis_net = root->getComponent<emojis_Network>();

  // The own round trip is read on the match's HUD, not over the head; only the owner writes it.
  if (GameObject* ping = app.find(kHudPingPath)) player->PING = ping->getComponent<Text>();
  // The emote button lives on the scene's controls; the controller finds it there.
  if (GameObject* controls = app.find("Canvas/Mobile_controller"))  // the button itself starts hidden
    player->net.btn_bandeirao = controls->find("btn_bandeirao");
  return root;
}

/// The qualification character: the same kit as the race character, with the owner's
/// behaviours (brain, actor, state, camera) off until the controller finds its copy is the
/// owner's.
GameObject* buildQualifyPlayer(App& app) {
  auto batch = app.batch();
  GameObject* root = app.createObject(kQualifyPlayerPrefab);
  root->setTag("Player");
  auto* view = root->addComponent<net::NetworkView>();
  auto* actor = root->addComponent<CharacterActor>();
  auto* player = root->addComponent<NetworkConfig>();
  player->pv = view;
  player->characterActor = actor;
  player->rb = actor->body();
  player->somJump = root->addComponent<AudioSource>();
  player->somJump->spatial = true;

  GameObject* brain = app.createObject("Brain", root);
  brain->addComponent<TouchCharacterInput>();
  player->character = brain->addComponent<CharacterBrain>();
  GameObject* state = app.createObject("State", root);
  player->characterState = state->addComponent<CharacterState>();
  player->state = state;

  GameObject* model = app.createObject("personagem_Model", root);
  player->meshPrincipal = model;
  player->anim = model->addComponent<Animator>();
  addOutfit(app, root, model, app.createObject("items_head", model), app.createObject("items_accessories", model),
            app.createObject("items_schould", model));
  player->EffectIce = dissolveMesh(app, "EffectIce", root, {0.55f, 0.85f, 1.0f, 1.0f});
  player->effectFire = dissolveMesh(app, "effectFire", root, {1.0f, 0.45f, 0.1f, 1.0f});
  addEmotePanel(app, root, view);
  player->emojis_net = root->getComponent<emojis_Network>();
  player->dustTrailMove = app.createObject("dustTrailMove", root)->addComponent<ParticleSystem>();
  player->dustTrailMove->preset = "DustTrail";
  auto* steps = app.createObject("footstep", root)->addComponent<AudioSource>();
  steps->spatial = true;
  steps->setClip("footstep");
  steps->setLoop(true);
  player->footstep = steps;

  GameObject* camera = app.createObject("cam", root);
  auto* follow = camera->addComponent<FollowCamera>();
  follow->setTarget(root);
  player->cam = camera;
  player->character->cameraReference = camera;

  GameObject* plate = app.createObject("Nameplate", root);
  plate->transform().setLocalPosition(Vec3(0.0f, 2.3f, 0.0f));
  player->nameTxt = kit::text(app, "nameTxt", plate);
  player->GuildnameTxt = kit::text(app, "GuildnameTxt", plate);
  player->txtVIP = kit::panel(app, "txtVIP", plate, false);
  player->asaVIP = kit::panel(app, "asaVIP", plate, false);
  player->verificado = kit::panel(app, "verificado", plate, false);

  for (Component* c : std::initializer_list<Component*>{actor, player->character.get(), player->characterState.get(), follow}) {
    c->setEnabled(false);
    player->player.emplace_back(c);
  }
  return root;
}

}  // namespace

// The player builders are passed as functions, while effect() runs here and returns the factory to
// store. An effect's name appears twice, as the registry key and as the name of the object
// created; keep the two alike.
void registerMatchPrefabs(App& app) {
  app.prefabs().add(kPlayerPrefab, buildPlayer);
  app.prefabs().add(kQualifyPlayerPrefab, buildQualifyPlayer);
  // Effects the players spawn, with their lifetimes in seconds.
  app.prefabs().add("HitEffect", effect("HitEffect", 1.5));
  app.prefabs().add("SmokeFallEffect", effect("SmokeFallEffect", 1.0));
  app.prefabs().add("FlagEffect", effect("FlagEffect", 5.0));
  app.prefabs().add("ShatterEffect", effect("ShatterEffect", 3.0));
  app.prefabs().add("CelebrationEffect", effect("CelebrationEffect", 10.0));
  // Walks the emote catalogue now, one prefab per entry, so RewardTables must be filled before
  // this call. addEmotePanel reads the same catalogue later, when a character is built, and
  // expects the same entries.
  registerEmotePrefabs(app);
  // Effects of the course obstacles.
  app.prefabs().add("BlockBreakEffect", effect("BlockBreakEffect", 1.0));
  app.prefabs().add("BlockDustEffect", effect("BlockDustEffect", 1.0));
  app.prefabs().add("GlassShatterEffect", effect("GlassShatterEffect", 3.0));
}

}  // namespace tarrow
