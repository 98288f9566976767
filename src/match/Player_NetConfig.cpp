/*
 * Runs a character along one of two paths chosen at start by ownership. The owner's copy raises
 * itself above its spawn point, fills the shared mode record, announces its nameplate, then turns
 * the movement kit's actions into sounds, timers and streamed flags. A remote copy stores each
 * received pose and flag in `net`, measures the gap once on arrival and closes it frame by frame.
 * `onSerialize` and `onDeserialize` must keep the same field order, since the values carry no
 * names. Handlers for remote calls are registered on waking, ahead of the start-up that sends the
 * first call.
 */
#include "match/Player_NetConfig.h"

#include <algorithm>
#include <cmath>

#include "course/CourseRoute.h"
#include "economy/EconomyKeys.h"
#include "economy/Skins.h"
#include "lobby/LobbyKeys.h"
#include "lobby/ModGame.h"
#include "match/MatchDevice.h"
#include "match/MatchKeys.h"
#include "match/NetworkCompression.h"
#include "match/Scene_NetConfig.h"
#include "match/StreamMeasure.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/kit/CharacterState.h"
#include "platform/kit/FollowCamera.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"

namespace tarrow {

namespace {
const char* modName(ModGame::Mod mod) {
  switch (mod) {
    case ModGame::Mod::Rakead: return "Rakead";
    case ModGame::Mod::CustomRoom: return "CustomRoom";
    case ModGame::Mod::Training: return "Training";
    default: return "Empty";
  }
}

void setShown(const Ref<GameObject>& o, bool shown) {
  if (auto* g = o.get()) g->setActive(shown);
}
}  // namespace

// False without a networked view, so such a character takes the remote path in `Start`.
bool Player_NetConfig::isOwner() const { return pv && pv->isMine(); }

void Player_NetConfig::Awake() {
  // The view must be found before `registerCalls`, which does nothing without one.
  if (!pv) pv = getComponent<net::NetworkView>();
  if (!InfoPlayer) InfoPlayer = &app().shared<InfoPlayerNetwork>();
  client_ = &app().shared<net::RoomClient>();
  registerCalls();
}

void Player_NetConfig::Start() {
  started_ = true;
  if (!net.rigdb) net.rigdb = getComponent<Rigidbody>();
  // Ownership is read once here; the per-frame, fixed-step and trigger callbacks test `owner_`
  // instead of asking the view again.
  owner_ = isOwner();
  if (owner_) startOwner();
  else startRemote();
}

// ---- creation -------------------------------------------------------------------------

void Player_NetConfig::startRemote() {
  // Placeholder outfit until the stream brings the real one, which `Sync_Network` applies.
  // Argument order is skin, hand, head, shoulder.
  ChangeSkin(0, -1, 0, -1);
  // A remote copy follows the stream: no brain, no actor steps, a body that only moves when told.
  if (auto* b = characterBrain.get()) b->setEnabled(false);
  if (auto* a = characterActor.get()) a->setEnabled(false);
  // The animator values come from the stream, not from a local state reading of the body.
  if (auto* s = characterState.get()) s->setEnabled(false);
  if (auto* body = net.rigdb.get()) {
    body->setKinematic(true);
    body->setUseGravity(false);
  }
  if (auto* cam = my_cam.get()) cam->gameObject().setActive(false);
  // The targets begin at the copy's own pose, so gliding before the first update leaves it where
  // it stands.
  net.m_NetworkPosition = transform().position();
  net.m_NetworkRotation = transform().rotation();
}

void Player_NetConfig::startOwner() {
  App& a = app();
  auto& settings = a.settings();
  net::RoomClient& client = a.shared<net::RoomClient>();
  triggerFinish = &gameObject();
  // Stores -1 for a missing hand or shoulder, the value the placeholder outfit also uses, so the
  // reads into `net.hand` and `net.schould` further down find a key.
  if (!settings.hasKey(keys::skinsavehand)) settings.setInt(keys::skinsavehand, -1);
  if (!settings.hasKey(keys::skinsaveschould)) settings.setInt(keys::skinsaveschould, -1);
  // Four units above the spawn point: a spawn at y = 1 starts the character at y = 5.
  Vec3 raised = transform().position() + Vec3(0.0f, 4.0f, 0.0f);
  if (settings.hasKey(keys::animType)) net.animeType = settings.getInt(keys::animType);
  if (!characterActor) characterActor = getComponent<CharacterActor>();
  if (!characterState) characterState = gameObject().getComponentInChildren<CharacterState>(true);
  if (!characterBrain) characterBrain = gameObject().getComponentInChildren<CharacterBrain>(true);
  if (auto* actor = characterActor.get()) actor->teleport(raised, transform().rotation());
  else transform().setPosition(raised);

  if (GameObject* controller = a.findWithTag("GameController")) scene_config = controller->getComponent<Scene_NetConfig>();
  Scene_NetConfig* scene = scene_config.get();
  if (scene)
    if (auto* controls = scene->Mobile_controller.get()) {
      controls->setAlpha(1.0f);
      controls->setInteractable(true);
      controls->setBlocksRaycasts(true);
    }
  if (auto* b = characterBrain.get()) b->setEnabled(true);
  if (auto* actor = characterActor.get()) actor->setEnabled(true);
  if (auto* cam = my_cam.get()) {
    cam->gameObject().setActive(true);
    cam->setTarget(&gameObject());
    if (settings.hasKey(keys::sensibilidade)) cam->yawSpeed = cam->pitchSpeed = settings.getFloat(keys::sensibilidade);
  }
  if (scene) {
    setShown(scene->Start_Cam, false);
    scene->player = this;
  }
  if (auto* t = trail.get()) t->play();
  modgame = scene ? scene->modgame : nullptr;
  // Clears the last match's counters; the count of living players is filled in below, so this has
  // to come first.
  if (modgame) zerarInfoModGame();
  colocation = 0;
  // The arguments must keep the parameter order of `Status`, which receives them on each copy.
  if (pv && InfoPlayer)
    pv->call("infoplayerNet", net::CallTarget::AllBuffered, InfoPlayer->status, InfoPlayer->verificado,
             InfoPlayer->namePlayer, InfoPlayer->guilda);
  // These four values reach the other devices through `syncSkin`; a remote copy waits for a skin
  // and head of 0 or more before it dresses.
  net.skin = settings.getInt(keys::skinsave);
  net.hand = settings.getInt(keys::skinsavehand);
  net.head = settings.getInt(keys::skinsavehead);
  net.schould = settings.getInt(keys::skinsaveschould);
  const net::CurrentRoom* room = client.room();
  if (modgame && room) modgame->Players_alive = room->playerCount();

  std::string mod;
  // A room without a "mod" property, or with one that is not a string, leaves `mod` empty.
  if (room)
    if (auto it = room->customProperties.find("mod"); it != room->customProperties.end())
      mod = net::valueAs<std::string>(it->second).value_or("");
  if (modgame) {
    // The mode record outlives the match: a room of another kind (a duel) must not inherit
    // the last room's mode, or its result is stored and paid as that one.
    modgame->mod = modFromRoomProperty(mod).value_or(ModGame::Mod::Empty);
    // The loss is written before the race is run, so the stored result reads as a loss until
    // something overwrites it.
    if (modgame->mod == ModGame::Mod::Rakead) settings.setString(keys::finishGameMod, "loser@rankead");
  }
  if (mod == "x1" && !settings.hasKey(keys::x1)) {
    Finish();  // not entitled to the duel: this member watches
    // Leaving here skips the rest of the set-up: ice slope, animation set, fist effect, emote
    // button, spectator start and bot.
    return;
  }
  if (modgame) a.log().infof("modGame: {}", modName(modgame->mod));
  if (modgame && modgame->typeEffect == ModGame::TypeEffect::Ice)
    if (auto* actor = characterActor.get()) actor->setSlopeLimit(0.0f);  // every slope slides on ice
  if (scene) scene->attPlayerInRoom();
  if (auto* g = net.graph_correction.get()) g->transform().setLocalPosition(Vec3(0.0f));
  applyAnimationSet();
  // The key's presence switches the effect on; its stored value is not read.
  if (settings.hasKey(keys::effecthand)) net.EffectHand = true;
  showFireFist();
  if (settings.hasKey(keys::bandeirao) || settings.hasKey(keys::tchauzin)) {
    Anim_Emoji = settings.getInt(keys::Anim_Emoji);
    if (GameObject* button = net.btn_bandeirao.get()) {
      button->setActive(true);
      if (GameObject* frame = button->transform().child(0))
        if (GameObject* icon = frame->transform().child(0))
          if (auto* image = icon->getComponent<Image>()) image->setSprite(Anim_Emoji_SPRITE[Anim_Emoji == 1 ? 1 : 0]);
    }
  }
  if (settings.hasKey(keys::Espectador)) spectatorStart();

  // Comes last because the route needs the brain that was looked up near the top of this method.
  if (a.shared<MatchDevice>().bot)
    if (GameObject* controller = a.findWithTag("GameController"))
      if (auto* route = controller->getComponent<CourseRoute>(); route && characterBrain)
        route->driveWithBot(characterBrain->gameObject());
}

// Type 1 selects the ninja set and every other value the normal one. The state reader and the
// animator get the same set. The owner runs this at start; a remote copy runs it once, together
// with the received outfit, when `animeType` has arrived.
void Player_NetConfig::applyAnimationSet() {
  const std::string& set = net.animeType == 1 ? net.runtimeAnimatorControllerNinja : net.runtimeAnimatorController;
  if (auto* s = characterState.get()) s->setAnimationSet(set);
  if (auto* anim = net.anim.get()) anim->setAnimationSet(set);
}

// The second hand's object doubles as the "already shown" mark: the pair is switched on while that
// object exists and is inactive. A remote copy calls this every frame, so the test avoids
// activating them again and again.
void Player_NetConfig::showFireFist() {
  GameObject* second = net.effectHand[1].get();
  if (!net.EffectHand) {
    setShown(net.effectHand[0], false);
    setShown(net.effectHand[1], false);
  } else if (second && !second->activeSelf()) {
    setShown(net.effectHand[0], true);
    setShown(net.effectHand[1], true);
  }
}

// ---- every frame ----------------------------------------------------------------------

void Player_NetConfig::Update() {
  // Before `Start`, `owner_` is still false, and an early frame would send the owner's own copy
  // down the remote path.
  if (!started_) return;
  if (owner_) {
    punchAndEmoteButtons();
    ownerUpdate();
  } else {
    Sync_Network();
  }
}

void Player_NetConfig::Sync_Network() {
  showFireFist();
  if (auto* impact = trigger_Impact.get()) {
    // The owner holds `net.attack` for the whole punch cooldown (5 s), so the volume stays on that
    // long here. Whether a touch counts as a hit is narrowed by `attack2`, which `struckBy`
    // checks.
    if (net.attack) {
      impact->setEnabled(true);
      invoke("returnAtack", 1.1, [this] { setShown(slash_fx, false); });
    } else {
      impact->setEnabled(false);
    }
  }
  float dt = static_cast<float>(app().deltaTime());
  // The step per frame is a fraction set by the gap measured when the last update arrived, not by
  // the gap left now. A gap of 4 units gives 4 × 0.25 × 0.1 = 0.1 of the way; from 40 units the
  // clamp gives 1 and the copy lands on the target at once.
  Vec3 position = maths::slerpVector(transform().position(), net.m_NetworkPosition,
                                     maths::clamp01(net.m_Distance * 0.25f * static_cast<float>(kStreamInterval)));
  // Here the fraction does scale with frame time: an angle of 30 with a 0.02 s frame gives 0.6,
  // and from 50 upward the turn completes in that frame.
  Quat rotation = maths::slerp(transform().rotation(), net.m_NetworkRotation, maths::clamp01(net.m_Angle * dt));
  if (auto* body = net.rigdb.get()) {
    body->teleport(position, rotation);
  } else {
    transform().setPosition(position);
    transform().setRotation(rotation);
  }
  if (auto* anim = net.anim.get()) ActiveTrail(anim->getFloat("PlanarSpeed"));
  // Dresses the copy once. A hand or shoulder of -1 does not hold it up, but a negative skin or
  // head does. After the flag is set, later outfit values in the stream are stored without being
  // shown from here.
  if (net.skin >= 0 && net.head >= 0 && !sync_config_active) {
    ChangeSkin(net.skin, net.hand, net.head, net.schould);
    app().log().info("verify Update ChangeSkin");
    applyAnimationSet();
    sync_config_active = true;
  }
}

void Player_NetConfig::ownerUpdate() {
  CharacterActor* actor = characterActor.get();
  CharacterBrain* brain = characterBrain.get();
  // Without both the actor and the brain nothing below runs, footsteps and dust trail included.
  if (!actor || !brain) return;
  if (brain->actions().dash) {
    // The press is read for a moment, while the flag is held for 0.8 s. That spans about eight
    // stream writes at 0.1 s each, so the other devices do not miss a dash that falls between two
    // writes.
    net.Dash = true;
    if (Scene_NetConfig* scene = scene_config.get())
      if (auto* button = scene->btn_dash.get()) {
        button->setInteractable(false);
        button->setBlocksRaycasts(false);
      }
    invoke("returnDash", kDashSeconds, [this] {
      net.Dash = false;
      // This timer starts when the first one fires, so the button works again 0.8 + 0.5 = 1.3 s
      // after the dash.
      invoke("returnDashIntern", kDashButtonBack, [this] {
        if (Scene_NetConfig* scene = scene_config.get())
          if (auto* button = scene->btn_dash.get()) {
            button->setInteractable(true);
            button->setBlocksRaycasts(true);
          }
      });
    });
  }
  if (auto* anim = net.anim.get()) net.PlanarSpeed = anim->getFloat("PlanarSpeed");
  // The brain's actions are the buttons as it acted on them (or a bot's), so each press sounds once.
  if (brain->actions().jump) {
    if (auto* audio = playerAudio.get()) audio->playOneShot(JumpClip);
    isGroundFall = true;
    // Drops an airborne mark left from before this press; the landing test below needs it set
    // anew.
    actor->noAr = false;
  }
  if (brain->actions().dash)
    if (auto* audio = playerAudio.get()) audio->playOneShot(DashClip);
  // Landing: grounded again after having been in the air since the jump (the frame of the press
  // itself still stands on the ground and is no landing).
  if (actor->isGrounded() && isGroundFall && actor->noAr) {
    invoke("ActiveSmokeJump", 0.01, [this] {
      if (pv) pv->call("fallSmoke", net::CallTarget::All);
    });
    // Clearing both marks gives one smoke call per jump. Dropping off a ledge without a jump
    // leaves `isGroundFall` false and raises no smoke.
    isGroundFall = false;
    actor->noAr = false;
  }
  if (auto* steps = footStep.get()) {
    bool walking = net.PlanarSpeed > 0.1f && actor->isGrounded();
    // Starts or stops the sound only on a change, so the clip is not restarted every frame while
    // walking.
    if (walking && !steps->isPlaying()) steps->play();
    else if (!walking && steps->isPlaying()) steps->stop();
  }
  ActiveTrail(net.PlanarSpeed);
}

// Shared by both sides: the owner passes its own planar speed, a remote copy the one streamed into
// its animator. The particle system is touched only when its state has to change.
void Player_NetConfig::ActiveTrail(float move) {
  ParticleSystem* t = trail.get();
  if (!t) return;
  bool moving = move > kStillSpeed;  // a standing body reports a speed of physics noise, not 0
  if (moving && !t->isPlaying()) t->play();
  else if (!moving && t->isPlaying()) t->stop();
}

void Player_NetConfig::FixedUpdate() {
  if (!started_ || !owner_) return;
  if (auto* ping = PING.get()) ping->setText("Ping:" + std::to_string(client_->roundTripTime()));
  highPing();
  EffectDead(static_cast<float>(app().clock().fixedDeltaTime()));
}

// ---- the stream -----------------------------------------------------------------------

bool Player_NetConfig::Sync_Anim_network(net::StreamWriter* out, net::StreamReader* in) {
  // One list serves writing and reading, which fixes the order of the floats. The bools have no
  // shared list, so the write order below and the names in the read loop must be changed together.
  static const char* kFloats[] = {"VerticalSpeed", "PlanarSpeed", "HorizontalAxis", "VerticalAxis", "Height"};
  Animator* anim = net.anim.get();
  if (out) {
    // Without an animator zeros are still written, so the block keeps its ten values and the
    // reader stays aligned.
    for (const char* name : kFloats) out->write(NetworkCompression::FloatToShort(anim ? anim->getFloat(name) : 0.0f, &app().log()));
    out->write(anim ? anim->getBool("Grounded") : false);
    out->write(anim ? anim->getBool("Stable") : false);
    // Comes from the controller's held flag rather than the animator; the reader puts it into the
    // animator's "Dash".
    out->write(net.Dash);
    out->write(anim ? anim->getBool("Jetpack") : false);
    out->write(anim ? anim->getBool("Dance") : false);
    return true;
  }
  for (const char* name : kFloats) {
    int16_t v = 0;
    // The value is consumed even with no animator, or everything after it would be read from the
    // wrong place.
    if (!in->read(v)) return false;
    if (anim) anim->setFloat(name, NetworkCompression::ShortToFloat(v));
  }
  for (const char* name : {"Grounded", "Stable", "Dash", "Jetpack", "Dance"}) {
    bool b = false;
    if (!in->read(b)) return false;
    if (anim) anim->setBool(name, b);
  }
  return true;
}

bool Player_NetConfig::syncSkin(net::StreamWriter* out, net::StreamReader* in) {
  // Stream order is skin, head, hand, shoulder, while `ChangeSkin` takes hand before head. The
  // pointers lead into `net`, so reading overwrites it directly, and a failed read keeps the
  // values already taken.
  int32_t* fields[] = {&net.skin, &net.head, &net.hand, &net.schould};
  for (int32_t* f : fields) {
    if (out) out->write(*f);
    else if (!in->read(*f)) return false;
  }
  return true;
}

void Player_NetConfig::onSerialize(net::StreamWriter& stream) {
  NetworkCompression::SendCompressedVector3(stream, transform().position(), &app().log());
  NetworkCompression::SendCompressedVector3(stream, transform().eulerAngles(), &app().log());
  Sync_Anim_network(&stream, nullptr);
  syncSkin(&stream, nullptr);
  stream.write(net.animeType);
  stream.write(net.Dash);
  stream.write(net.attack);
  stream.write(net.hit);
  stream.write(attack2);
  stream.write(net.EffectHand);
}

void Player_NetConfig::onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) {
  Vec3 position(0.0f), euler(0.0f);
  // Each failed read ends the update. What was read before it stays in place, but `calculat_lag`
  // is skipped, so the glide keeps its former pace.
  if (!NetworkCompression::ReceiveCompressedVector3(stream, position)) return;
  net.m_NetworkPosition = position;
  if (!NetworkCompression::ReceiveCompressedVector3(stream, euler)) return;
  net.m_NetworkRotation = streammeasure::rotationFromEuler(euler);
  if (!Sync_Anim_network(nullptr, &stream) || !syncSkin(nullptr, &stream)) return;
  if (!stream.read(net.animeType) || !stream.read(net.Dash) || !stream.read(net.attack) || !stream.read(net.hit) ||
      !stream.read(attack2) || !stream.read(net.EffectHand))
    return;
  // Must follow the reads, because it measures the gap to the new targets.
  calculat_lag(info);
}

void Player_NetConfig::calculat_lag(const net::StreamInfo& info) {
  net.m_Distance = glm::length(transform().position() - net.m_NetworkPosition);
  net.m_Angle = streammeasure::angleBetween(transform().rotation(), net.m_NetworkRotation);
  net.lag = streammeasure::lag(client_->serverTime(), info.sentServerTime);
}

// ---- outfit, nameplate, record --------------------------------------------------------

void Player_NetConfig::ChangeSkin(int skin, int hand, int head, int schould) {
  // Recorded in argument order, and counted even when the character has no `Skins` component to
  // dress.
  shownOutfit = {skin, hand, head, schould};
  ++outfitChanges;
  if (auto* outfit = gameObject().getComponentInChildren<Skins>(true)) {
    outfit->colocarSkinNetwork(skin);
    outfit->activeHeadNetwork(head);
    outfit->activeHandNetwork(hand);
    outfit->activeSchouldNetwork(schould);
  }
}

// Resets the counters of one match and leaves the mode and its effect type alone. `Timer` goes
// back to 1, not 0.
void Player_NetConfig::zerarInfoModGame() {
  if (!modgame) return;
  modgame->Finish = false;
  modgame->Players_alive = 0;
  modgame->Timer = 1.0;
  modgame->Count_Finish = 0;
}

void Player_NetConfig::Status(const std::string& status, const std::string& verificado, const std::string& nameplayer,
                              const std::string& guild) {
  // Shows both plate objects or neither; false means one is missing, and the caller then stops
  // before the name is set.
  auto plate = [&](const Color& colour) {
    if (!VIP_ASAOBJ || !VIP_TXT) return false;
    VIP_ASAOBJ->setActive(true);
    VIP_TXT->setActive(true);
    if (auto* name = Name_txt.get()) name->setColor(colour);
    return true;
  };
  if (status == "vip" || status == "betavip") {
    if (!plate({1.0f, 0.92156863f, 0.015686275f, 1.0f})) return;
  } else if (status == "gm" || status == "adm" || status == "influencer") {
    if (!plate(Color::red())) return;
  }
  if (verificado == "sim") {
    if (!Verificado) return;
    Verificado->setActive(true);
  }
  // The texts are joined with nothing between them: guild "TA" and name "Rio" give "TARio", so a
  // separator has to be part of the guild text.
  if (Guilda_txt && Name_txt) Name_txt->setText(guild + nameplayer);
}

// ---- remote calls ---------------------------------------------------------------------

void Player_NetConfig::registerCalls() {
  net::NetworkView* view = pv.get();
  // `registerCombatCalls` uses the view without a check of its own and relies on this one.
  if (!view) return;
  view->onCall("infoplayerNet", net::CallSender::Owner, this, &Player_NetConfig::Status);
  registerCombatCalls();
  registerFinishCalls();
}

}  // namespace tarrow
