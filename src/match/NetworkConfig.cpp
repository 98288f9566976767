/*
 * Runs one player's character in a qualification race, both on its owner's device and as the copy
 * each other device keeps of it. Start picks the role, and Update then follows it: the owner
 * copies its animator's values into the fields that onSerialize sends, while a copy fills the same
 * fields in onDeserialize and glides to the received pose in Synchronize. Results come from the
 * owner's trigger volumes, the race clock, the dissolve or the count of members already out, and
 * all of them end in finishSequence, with finishBool keeping the first one. Remote calls carry the
 * one-off events between devices.
 */
#include "match/NetworkConfig.h"

#include <algorithm>

#include "course/CourseRoute.h"
#include "economy/EconomyKeys.h"
#include "economy/Skins.h"
#include "economy/emojis_Network.h"
#include "lobby/ModGame.h"
#include "match/AsteroidsGameManager.h"
#include "match/MatchDevice.h"
#include "match/MatchKeys.h"
#include "match/NetworkCompression.h"
#include "match/PushDown.h"
#include "match/StreamMeasure.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "match/ResultJingle.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/kit/CharacterState.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/kit/TouchButton.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "profile/StoredKeys.h"

namespace tarrow {

namespace {
constexpr Color kVipYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};

// An empty reference is skipped, so optional objects need no check at the call.
void setShown(const Ref<GameObject>& o, bool shown) {
  if (auto* g = o.get()) g->setActive(shown);
}

bool shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }

/// A touch control usable and catching touches, or neither.
void setButtonUsable(Selectable* button, bool usable) {
  if (!button) return;
  button->setInteractable(usable);
  if (auto* group = button->getComponent<CanvasGroup>()) {
    group->setInteractable(usable);
    group->setBlocksRaycasts(usable);
  }
}

// Only child 0 is switched off; the panel object itself stays active.
void hideFirstChild(const Ref<GameObject>& o) {
  if (GameObject* g = o.get())
    if (GameObject* first = g->transform().child(0)) first->setActive(false);
}

// Null when the scene has no tagged controller or its controller is of another kind, so callers
// test the result before use.
sceneconfigNetwork* sceneController(App& app) {
  GameObject* controller = app.findWithTag("GameController");
  return controller ? controller->getComponent<sceneconfigNetwork>() : nullptr;
}
}  // namespace

bool NetworkConfig::isOwner() const { return pv && pv->isMine(); }

void NetworkConfig::Awake() {
  // The view has to be found before registerCalls, which registers nothing when pv is empty.
  if (!pv) pv = getComponent<net::NetworkView>();
  if (!rb) rb = getComponent<Rigidbody>();
  registerCalls();
}

void NetworkConfig::Start() {
  started_ = true;
  // The role is read once and kept in owner_; the frame, physics and trigger methods test that
  // field and do not ask the view again.
  owner_ = isOwner();
  if (owner_) startOwner();
  else startRemote();
  // The labels are filled after the role's own start, because startOwner is what reads the owner's
  // nickname and guild name.
  if (auto* t = nameTxt.get()) t->setText(nickname);
  if (auto* t = GuildnameTxt.get()) t->setText(guildname);
}

// ---- creation -------------------------------------------------------------------------

void NetworkConfig::qualidade(int valor) {
  auto& settings = app().settings();
  // 100 is no quality level here but a request to apply the stored one, and with nothing stored
  // the current level stays. Any other number is applied and stored, so qualidade(2) makes a later
  // qualidade(100) apply 2.
  if (valor == 100) {
    if (settings.hasKey(keys::qualidade)) app().setQualityLevel(settings.getInt(keys::qualidade));
  } else {
    app().setQualityLevel(valor);
    settings.setInt(keys::qualidade, valor);
  }
  app().log().infof("qualidade: {}", app().qualityLevel());
}

void NetworkConfig::startOwner() {
  App& a = app();
  auto& settings = a.settings();
  qualidade(100);
  vivo = true;
  scenecfg = sceneController(a);
  if (GameObject* main = a.findWithTag("MainCamera")) camScene = main;
  sceneconfigNetwork* scene = scenecfg.get();
  // dissolveMesh tests only whether this key exists, not its value. The key lives in the stored
  // settings and would outlast the scene, so a course without fire has to delete it.
  if (scene && scene->mapaFire) {
    settings.setString(keys::mapaFire, "true");
    EffectIce = effectFire;
    a.log().info("mapa fire ON");
  } else {
    settings.deleteKey(keys::mapaFire);
  }
  if (scene && scene->mapaIce) {
    if (auto* actor = characterActor.get()) actor->setSlopeLimit(0.0f);
    a.log().info("foi_____________________");
  }
  // Taken out of the character's hierarchy, the camera no longer inherits its movement and
  // rotation. It is hidden further down, and ownerUpdate shows it again on a later frame.
  if (GameObject* c = cam.get()) c->transform().setParent(nullptr);
  if (scene) scene->player = this;
  applyAnimationSet();  // from the configured skin, before the stored one is read
  for (auto& behaviour : player)
    if (Component* c = behaviour.get()) c->setEnabled(true);
  // Each stored choice replaces the configured one only if its key exists; otherwise the value set
  // on the player object stays.
  if (settings.hasKey(keys::skinsave)) skinEscolhida = settings.getInt(keys::skinsave);
  if (settings.hasKey(keys::skinsavehead)) currentAcessorioHead = settings.getInt(keys::skinsavehead);
  if (settings.hasKey(keys::skinsavehand)) currentAcessorioHand = settings.getInt(keys::skinsavehand);
  if (settings.hasKey(keys::skinsaveschould)) currentAcessorioSchould = settings.getInt(keys::skinsaveschould);
  // The owner's body is moved by physics, whereas startRemote makes a copy's body kinematic so
  // that only the stream places it.
  if (auto* body = rb.get()) body->setKinematic(false);
  setShown(cam, false);
  setShown(state, false);
  if (settings.hasKey(keys::guilda)) guildname = "Guilda:" + settings.getString(keys::guilda);
  // The room's record comes first. The stored name, status and badge are read only when the view
  // has no owner.
  if (!identityFromRoom()) {  // no room: nobody to show it to but this device
    nickname = settings.getString(keys::name);
    vip = settings.getString(keys::status) == "vip";
    setShown(verificado, settings.getString(keys::verificado) == "sim");
  }
  nameColour();

  if (a.shared<MatchDevice>().bot)
    if (GameObject* controller = a.findWithTag("GameController"))
      if (auto* route = controller->getComponent<CourseRoute>(); route && character)
        route->driveWithBot(character->gameObject());
}

void NetworkConfig::startRemote() {
  // A remote copy follows the stream: no brain or actor steps, a body moved only when told.
  if (auto* body = rb.get()) {
    body->setKinematic(true);
    body->setUseGravity(false);
  }
  setShown(cam, false);
  // With the target set to the present pose, and m_Distance and m_Angle still 0, Synchronize holds
  // the copy still until the first stream update arrives.
  m_NetworkPosition = transform().position();
  m_NetworkRotation = transform().rotation();
}

void NetworkConfig::nameColour() {
  setShown(asaVIP, vip);
  setShown(txtVIP, vip);
  if (auto* t = nameTxt.get()) t->setColor(vip ? kVipYellow : Color{1.0f, 1.0f, 1.0f, 1.0f});
}

bool NetworkConfig::identityFromRoom() {
  const net::Player* owner = pv ? pv->owner() : nullptr;
  if (!owner) return false;
  auto property = [&](const char* key) {
    // A property that is missing, or that cannot be read as a string, counts as empty and so as
    // neither VIP nor verified.
    auto it = owner->customProperties.find(key);
    return it == owner->customProperties.end() ? std::string() : net::valueAs<std::string>(it->second).value_or("");
  };
  nickname = owner->nickname;
  vip = property(keys::status) == "vip";
  setShown(verificado, property(keys::verificado) == "sim");
  return true;
}

// The character state and the animator are given the same set, so both have to be updated
// together. With the limit at 15, skin 14 uses the normal set and skin 15 the ninja one.
void NetworkConfig::applyAnimationSet() {
  const std::string& set = skinEscolhida >= kNinjaSkinFrom ? runtimeAnimatorControllerNinja : runtimeAnimatorController;
  if (auto* s = characterState.get()) s->setAnimationSet(set);
  if (auto* a = anim.get()) a->setAnimationSet(set);
}

// ---- every frame ----------------------------------------------------------------------

void NetworkConfig::Update() {
  // Until Start has run, owner_ is still false and the owner's own character would be moved like a
  // remote copy.
  if (!started_) return;
  if (owner_) ownerUpdate();
  else Synchronize();
  // Runs after the role's own step, so the owner's footsteps and sounds use the PlanarSpeed just
  // copied from the animator.
  bothCopies();
}

void NetworkConfig::ownerUpdate() {
  if (activeice && dissolveMesh()) dissolveStep();
  // The camera starts hidden, and AssistirProximoJogador hides it too. It comes back here unless
  // camTemp holds another player's camera.
  if (!camTemp && cam && !cam->activeSelf()) setShown(cam, true);
  // dashActive was set by bothCopies at the end of an earlier frame. Dash is the value the stream
  // carries: it stays set for 0.5 s even if the action was shorter, and is set again if the action
  // still lasts after that.
  if (dashActive && !Dash) {
    Dash = true;
    invoke("returnDashFlag", kDashFlagSeconds, [this] { Dash = false; });
  }
  if (CharacterActor* actor = characterActor.get(); actor && actor->isGrounded() && actor->noAr) {
    app().log().info("ativo smoke do fall ");
    actor->noAr = false;
    if (pv) pv->call("fallSmoke", net::CallTarget::All);
    app().log().info("no chão");  // once per landing rather than every grounded frame
  }
  // These fields feed the stream, the dust trail and the footsteps. Dance is not among them
  // because finishSequence sets it directly.
  if (Animator* a = anim.get()) {
    VerticalSpeed = a->getFloat("VerticalSpeed");
    PlanarSpeed = a->getFloat("PlanarSpeed");
    HorizontalAxis = a->getFloat("HorizontalAxis");
    VerticalAxis = a->getFloat("VerticalAxis");
    Height = a->getFloat("Height");
    Grounded = a->getBool("Grounded");
    Stable = a->getBool("Stable");
  }
}

// The fire mesh needs both the stored key and a set reference; otherwise EffectIce is used. The
// result may be empty, which is why callers test it before they start a step.
Ref<GameObject> NetworkConfig::dissolveMesh() const {
  return app().settings().hasKey(keys::mapaFire) && effectFire ? effectFire : EffectIce;
}

/// Shows the dissolve mesh and lowers its cut-off by the frame time; at 0 the character
/// shatters. A remote copy runs the same look from the owner's `eliminados` calls.
void NetworkConfig::dissolveStep() {
  // Used without a check because ownerUpdate and Synchronize call this step only when dissolveMesh
  // gives an object.
  GameObject* mesh = dissolveMesh().get();
  if (owner_) {
    // Sent on each frame of the dissolve, not once, so the receiving handler has to tolerate
    // repeats.
    if (pv) pv->call("eliminados", net::CallTarget::All);
    if (auto* b = character.get()) b->setEnabled(false);
    // As triggers, these colliders no longer hold the character up or block others while it
    // dissolves.
    for (Collider* c : gameObject().getComponents<Collider>())
      if (dynamic_cast<SphereCollider*>(c) || dynamic_cast<CapsuleCollider*>(c)) c->setTrigger(true);
  }
  mesh->setActive(true);
  auto* renderer = mesh->getComponent<Renderer>();
  // A mesh without a renderer reads as 0 and finishes on its first step. Otherwise a cut-off of
  // 0.5 at 0.02 s a frame lasts about 25 frames, and the next step that finds it at or below 0
  // goes on to the shattering.
  float cutoff = renderer ? renderer->material().getFloat("_Cutoff") : 0.0f;
  if (cutoff > 0.0f) {
    renderer->material().setFloat("_Cutoff", cutoff - static_cast<float>(app().deltaTime()));
    return;
  }
  if (owner_) {
    if (auto* actor = characterActor.get()) actor->setEnabled(false);
    if (auto* body = rb.get()) {  // shattered: the body stops instead of falling for ever
      body->setVelocity(Vec3(0.0f));
      body->setKinematic(true);
    }
    for (Collider* c : gameObject().getComponents<Collider>())
      if (dynamic_cast<SphereCollider*>(c) || dynamic_cast<CapsuleCollider*>(c)) c->setEnabled(false);
  }
  // On a remote copy, hiding this mesh also keeps later "eliminados" calls from starting the
  // dissolve again, since their handler requires it to be active.
  setShown(meshPrincipal, false);
  mesh->setActive(false);
  spawnEffect(shatter, transform().position() + Vec3(0.0f, 1.0f, 0.0f), maths::identity());
  if (owner_) {
    // Records a loss unless a result already stands. Clearing activeice afterwards ends the steps
    // and the calls they send.
    FINISHELIMINATORIA(false);
    activeice = false;
  } else {
    remoteDissolve = false;
  }
}

void NetworkConfig::Synchronize() {
  if (!networkActiveSkin) refreshOutfit();
  // Only the turn uses dt. The position covers m_Distance × 0.5 × 0.1 of the remaining way each
  // frame: a measured gap of 4 units gives 0.2, and from 20 units on the share is clamped to 1,
  // which puts the copy straight on the target.
  float dt = static_cast<float>(app().deltaTime());
  // Twice the player controller's factor: these copies close the gap faster.
  Vec3 position = maths::slerpVector(transform().position(), m_NetworkPosition, maths::clamp01(m_Distance * 0.5f * kStreamInterval));
  // The turn's share grows with the frame time: an m_Angle of 10 at 0.02 s a frame gives 0.2 of
  // the remaining rotation.
  Quat rotation = maths::slerp(transform().rotation(), m_NetworkRotation, maths::clamp01(m_Angle * dt));
  if (auto* body = rb.get()) body->teleport(position, rotation);
  else {
    transform().setPosition(position);
    transform().setRotation(rotation);
  }
  // The reverse of the copying in ownerUpdate: streamed values drive this animator, with JetPack
  // and Dance added.
  if (Animator* a = anim.get()) {
    a->setFloat("VerticalSpeed", VerticalSpeed);
    a->setFloat("PlanarSpeed", PlanarSpeed);
    a->setFloat("HorizontalAxis", HorizontalAxis);
    a->setFloat("VerticalAxis", VerticalAxis);
    a->setFloat("Height", Height);
    a->setBool("Grounded", Grounded);
    a->setBool("Stable", Stable);
    a->setBool("Jetpack", JetPack);
    a->setBool("Dance", Dance);
  }
  dustTrail();
  if (remoteDissolve && dissolveMesh()) dissolveStep();
}

void NetworkConfig::refreshOutfit() {
  applyAnimationSet();
  // Any negative accessory is recorded as −1, matching the tests below that skip its call.
  shownOutfit = {skinEscolhida, currentAcessorioHead >= 0 ? currentAcessorioHead : -1,
                 currentAcessorioHand >= 0 ? currentAcessorioHand : -1, currentAcessorioSchould >= 0 ? currentAcessorioSchould : -1};
  ++outfitRefreshes;
  if (auto* outfit = gameObject().getComponentInChildren<Skins>(true)) {
    outfit->colocarSkinNetwork(skinEscolhida);
    if (currentAcessorioHead >= 0) outfit->activeHeadNetwork(currentAcessorioHead);
    if (currentAcessorioHand >= 0) outfit->activeHandNetwork(currentAcessorioHand);
    if (currentAcessorioSchould >= 0) outfit->activeSchouldNetwork(currentAcessorioSchould);
  }
  nameColour();
  // Re-applied after 3 s, then 6 s, 9 s…: late stream values still reach the outfit.
  invoke("networkActiveSkin", skinRefresh * 3.0, [this] { networkActiveSkin = false; });
  // Keeps Synchronize from refreshing on each frame until the timer clears it.
  networkActiveSkin = true;
  ++skinRefresh;
}

void NetworkConfig::dustTrail() {
  ParticleSystem* trail = dustTrailMove.get();
  if (!trail) return;
  // The isPlaying tests limit play and stop to the change between standing and moving, so a
  // running trail is left alone.
  if (PlanarSpeed > 0.0f && !trail->isPlaying()) trail->play();
  else if (PlanarSpeed <= 0.0f && trail->isPlaying()) trail->stop();
}

void NetworkConfig::bothCopies() {
  // The owner asks its actor directly; a remote copy, or an owner without an actor, relies on the
  // Grounded field.
  bool grounded = owner_ && characterActor ? characterActor->isGrounded() : Grounded;
  AudioSource* steps = footstep.get();
  sceneconfigNetwork* scene = scenecfg.get();
  if (grounded) {
    jumpactive = false;
    if (steps) {
      if (PlanarSpeed > 0.0f && !steps->isPlaying()) steps->play();
      else if (PlanarSpeed <= 0.0f && steps->isPlaying()) steps->stop();
    }
  } else {
    // jumpactive limits this to the first frame off the ground. Walking off an edge counts as well
    // as a jump, because only the loss of ground contact is tested.
    if (!jumpactive) {
      if (auto* s = somJump.get()) s->playOneShot(somJumpClip);
      if (scene) {
        setButtonUsable(scene->btn_pulo.get(), false);
        invoke("returnJump", kJumpButtonBack, [this] {
          if (sceneconfigNetwork* s = scenecfg.get()) setButtonUsable(s->btn_pulo.get(), true);
        });
      }
      jumpactive = true;
    }
    if (steps && steps->isPlaying()) steps->stop();
  }
  CharacterBrain* brain = character.get();
  // A disabled brain counts as not dashing, whatever its actions still hold. finishSequence and
  // the dissolve disable it in this way.
  bool dashing = brain && brain->isActiveAndEnabled() && brain->actions().dash;
  if (!dashing) {
    dashActive = false;
    return;
  }
  // The sound and the button lock belong to the first frame of a dash; dashActive must drop to
  // false before another one counts.
  if (dashActive) return;
  if (scene) {
    setButtonUsable(scene->btn_dash.get(), false);
    invoke("returnDash", kDashButtonBack, [this] {
      if (sceneconfigNetwork* s = scenecfg.get()) setButtonUsable(s->btn_dash.get(), true);
    });
    invoke("returnJump", kJumpButtonBack, [this] {
      if (sceneconfigNetwork* s = scenecfg.get()) setButtonUsable(s->btn_pulo.get(), true);
    });
  }
  if (auto* s = somJump.get()) s->playOneShot(somJumpClip);
  dashActive = true;
}

void NetworkConfig::FixedUpdate() {
  if (!started_ || !owner_) return;
  raceEnds();
  dustTrail();
}

void NetworkConfig::raceEnds() {
  // finishBool is also set while a first-place claim awaits its answer, so the clock cannot turn a
  // pending claim into a loss.
  if (finishBool) return;
  AsteroidsGameManager* manager = AsteroidsGameManager::Instance(app());
  const ModGame* clock = manager ? manager->modgame : nullptr;
  // The clock must have been started, so a Timer at 0 before the race eliminates nobody.
  if (clock && clock->Start && clock->Timer <= 0.0) {  // nobody may still qualify
    FINISHELIMINATORIA(false);
    return;
  }
  // Every other member is out, through the line or eliminated: the one left standing is
  // first unless someone crossed, and the server's claim settles which.
  sceneconfigNetwork* scene = scenecfg.get();
  const net::CurrentRoom* room = app().shared<net::RoomClient>().room();
  // In a room of four the race ends here once three others are counted. The minimum of two matters
  // because a lone member would otherwise meet the test at once, with 0 >= 0.
  if (scene && room && room->playerCount() >= 2 && scene->currentPlayersQualifyNecessary >= room->playerCount() - 1) {
    finishBool = true;
    claimFirstPlace();
  }
}

// ---- volumes, pushes ------------------------------------------------------------------

void NetworkConfig::OnTriggerEnter(Collider& other) {
  // Volumes are judged on the owner's device alone; the other devices learn the outcome from the
  // stream and the remote calls.
  if (!started_ || !owner_) return;
  const std::string& tag = other.gameObject().tag();
  if (tag == "BlockDash") {
    HitPlayer(transform().forward() * -kBlockDashPush, kBlockDashSeconds);
  } else if (tag == "Checkpoint") {
    // The respawn point is the volume's first child, not the volume itself. Each checkpoint
    // replaces the one before, even if it lies further back on the course.
    lastchackpoint = other.gameObject().transform().child(0);
    app().log().info("Checkpooin");
  } else if (tag == "Finish") {
    FINISH();
  } else if (tag == "Dead") {
    // A known checkpoint puts the character back there. Without one the fall starts the dissolve,
    // whose last step records the loss, but a player whose result is already decided is not
    // dissolved.
    GameObject* respawn = lastchackpoint.get();
    if (respawn && characterActor) characterActor->teleport(respawn->transform().position());
    else if (!finishBool) activeice = true;
    app().log().info("dead");
    if (info && pv) pv->call("countmortrpc", net::CallTarget::All, app().shared<net::RoomClient>().nickname());
    vivo = false;
  }
}

void NetworkConfig::HitPlayer(const Vec3& velocityF, float time) {
  // Splits the push into strength and direction: (0, 0, −20) becomes 20 and (0, 0, −1). A zero
  // push keeps a zero direction, as dividing by its length would give NaN. The body's former
  // velocity is replaced, not added to, and pushDown then runs with the given time.
  pushForce = glm::length(velocityF);
  pushDir = pushForce > 0.0f ? velocityF / pushForce : Vec3(0.0f);
  if (auto* body = rb.get()) body->setVelocity(pushDir * pushForce);
  startRoutine(pushDown(app(), rb, gravity, time));
}

// Only raises the flag. On the owner's copy ownerUpdate then runs the dissolve and its result;
// remote copies do not read activeice.
void NetworkConfig::eliminado(int) { activeice = true; }

// ---- results --------------------------------------------------------------------------

void NetworkConfig::FINISH() {
  if (finishBool) return;  // a second crossing decides nothing more
  finishBool = true;       // judged once, whatever happens while the claim is on its way
  claimFirstPlace();
}

void NetworkConfig::claimFirstPlace() {
  // Crossers a network delay apart each count nobody before them; eliminations are no
  // crossing at all. The room server hears the claims in one order and names one first.
  // The others count this member out either way.
  if (pv) pv->call("FinishCheckpoint", net::CallTarget::All);
  // Created on first use and kept as a member, so the claim object still exists when the answer
  // comes after this method has returned.
  if (!firstFinisher_) firstFinisher_ = std::make_unique<FirstFinisherClaim>(app().shared<net::RoomClient>(), app().log());
  // The answer goes straight to finishSequence. FINISHELIMINATORIA would drop it, because the
  // callers have already set finishBool.
  firstFinisher_->claim([this](bool first) { finishSequence(first); });
}

// For results that need no claim, such as a run-out clock or a finished dissolve. A result already
// decided or being claimed wins over them.
void NetworkConfig::FINISHELIMINATORIA(bool status) {
  if (finishBool) return;
  finishSequence(status);
}

// Does not test finishBool itself, so callers must make sure it runs once; a second run would play
// the jingle and start the celebration again.
void NetworkConfig::finishSequence(bool win) {
  finishBool = true;
  App& a = app();
  auto& settings = a.settings();
  sceneconfigNetwork* scene = scenecfg.get();
  if (auto* steps = footstep.get()) steps->stop();
  if (scene)
    if (auto* controls = scene->mobileController.get()) {
      // Alpha alone would leave invisible controls that still catch touches, so input and raycasts
      // are switched off too.
      controls->setAlpha(0.0f);
      controls->setInteractable(false);
      controls->setBlocksRaycasts(false);
    }
  a.log().info("venceu");
  // Both panels are handled whichever was shown, so the timer need not remember the result.
  invoke("desactiveFinish", kFinishPanelSeconds, [this] {
    if (sceneconfigNetwork* s = scenecfg.get()) {
      hideFirstChild(s->Finish_img);
      hideFirstChild(s->Finish_Loser);
    }
  });
  if (auto* an = anim.get()) an->setBool("Dance", true);
  // The animator call affects this device only; the field is what the stream carries to the other
  // copies.
  Dance = true;
  if (auto* b = character.get()) b->setEnabled(false);

  playResultJingle(a, win);
  const bool ranked = settings.getString(keys::rankead) == "true";
  if (win) {
    if (scene) setShown(scene->Finish_img, true);
    // Only ranked races write these keys: a win stores 50, 50 and "win", a loss 25, −50 and
    // "loser". After an unranked race they keep what they held before.
    if (ranked) {
      if (scene) {
        setShown(scene->rankeadInfo, true);
        setShown(scene->rankeadInfoLoser, true);
      }
      settings.setFloat(keys::newexp, kRankedWinExp);
      settings.setFloat(keys::newtrofeu, kRankedWinTrofeu);
      settings.setString(keys::finish, "win");
    } else {
      a.log().info("não era rankead");
      if (scene) {
        setShown(scene->rankeadInfo, false);
        setShown(scene->rankeadInfoLoser, false);
      }
    }
    startRoutine(celebrate());
  } else {
    if (scene) setShown(scene->Finish_Loser, true);
    if (ranked) {
      settings.setFloat(keys::newexp, kRankedLoseExp);
      settings.setFloat(keys::newtrofeu, kRankedLoseTrofeu);
      settings.setString(keys::finish, "loser");
    } else {
      a.log().info("não era rankead");
      if (scene) setShown(scene->rankeadInfoLoser, false);
    }
  }
}

Routine NetworkConfig::celebrate() {
  // The four effects come at about 0, 2, 4 and 6 s, with no wait after the last. Each uses the
  // character's position at that moment, and only those that were really spawned are counted.
  for (int i = 0; i < kCelebrations; ++i) {
    if (spawnEffect(particleFXFinish, transform().position() + Vec3(0.0f, kCelebrationRise, 0.0f), maths::identity()))
      ++celebrationsShown;
    if (i + 1 < kCelebrations) co_await seconds(kCelebrationPause);
  }
}

// ---- remote calls ---------------------------------------------------------------------

void NetworkConfig::registerCalls() {
  net::NetworkView* view = pv.get();
  if (!view) return;
  view->onCall("fallSmoke", net::CallSender::Owner, [this] {
    if (!spawnEffect(smokeFall, transform().position() + Vec3(0.0f, 0.1f, 0.0f), transform().rotation()))
      app().log().error("error");
  });
  view->onCall("FinishCheckpoint", net::CallSender::Owner, [this] { countMember(); });
  // Arrives many times in one dissolve. countMember ignores the repeats, and the copy starts its
  // own dissolve only while the main mesh is still showing.
  view->onCall("eliminados", net::CallSender::Owner, [this] {
    countMember();
    if (!owner_ && !remoteDissolve && meshPrincipal && meshPrincipal->activeSelf()) remoteDissolve = true;
  });
  view->onCall("countmortrpc", net::CallSender::Owner, this, &NetworkConfig::countmortrpc);
  view->onCall("SendEmoji", net::CallSender::Owner, [this](int32_t id, Vec3 pos) {
    if (auto* picker = emojis_net.get()) picker->emojiNetwork(id, pos);
    else app().log().warningf("emoji {} for a character without an emote picker", id);
  });
}

// An empty prefab name means no effect. Callers treat null as not spawned, so the celebration is
// not counted and the landing smoke logs an error.
GameObject* NetworkConfig::spawnEffect(const std::string& prefab, const Vec3& position, const Quat& rotation) {
  if (prefab.empty()) return nullptr;
  return app().instantiate(prefab, position, rotation);
}

void NetworkConfig::countMember() {
  // Only a copy that does not know the scene yet counts: each member once, never oneself.
  if (scenecfg) return;
  // Filling scenecfg is also the mark that this member has been counted, which makes later calls
  // return above. The owner's copy got its scenecfg in startOwner and so does not count itself.
  scenecfg = sceneController(app());
  if (sceneconfigNetwork* scene = scenecfg.get()) ++scene->currentPlayersQualifyNecessary;
}

void NetworkConfig::countmortrpc(std::string id) {
  if (!info) return;
  // The call arrives only from this character's owner (the room server stamps the sender), and
  // a death is the dying player's own: one that names anybody else is a forged claim.
  const net::Player* sender = pv ? pv->owner() : nullptr;
  if (!sender || sender->nickname != id) {
    app().log().warningf("countmortrpc naming '{}' from the player of another member dropped", id);
    return;
  }
  // The count belongs to this character's copy. The list is then rebuilt from the counts of all
  // tagged players, one line each, such as "Player1 Mortes: 2", leaving out objects without an
  // owner.
  ++Countmorte;
  std::string list;
  for (GameObject* o : app().findAllWithTag("Player")) {
    auto* view = o->getComponent<net::NetworkView>();
    const net::Player* owner = view ? view->owner() : nullptr;
    if (!owner) continue;
    auto* member = o->getComponent<NetworkConfig>();
    list += owner->nickname + " Mortes: " + std::to_string(member ? member->Countmorte : 0) + "\n";
  }
  info->setText(list);
}

// ---- spectating and leaving -----------------------------------------------------------

void NetworkConfig::AssistirProximoJogador() {
  App& a = app();
  const net::CurrentRoom* room = a.shared<net::RoomClient>().room();
  if (!room || room->playerCount() < 2) return;
  std::vector<GameObject*> players = a.findAllWithTag("Player");
  a.log().infof("numero de jogadores:{}", players.size());
  if (players.empty()) return;
  GameObject* picked = players[a.random().range(0, static_cast<int>(players.size()))];
  // All player cameras are hidden before one is chosen, this player's own included, so that two
  // are not left showing together.
  for (GameObject* p : players) {
    a.log().infof("jogadores:{}", p->name());
    if (auto* other = p->getComponent<NetworkConfig>()) setShown(other->cam, false);
  }
  auto* chosen = picked->getComponent<NetworkConfig>();
  // The random pick may be someone who has died or has no camera; then nothing is switched on and
  // camTemp stays as it was. Setting camTemp is what keeps ownerUpdate from showing the player's
  // own camera again.
  if (chosen && chosen->vivo && chosen->cam) {
    setShown(chosen->cam, true);
    camTemp = chosen->cam;
    a.log().infof("JogadorEscolhido:{}", picked->name());
  }
}

void NetworkConfig::desconectar() {
  app().shared<net::RoomClient>().leaveRoom();
  app().settings().setString(keys::Desconectou, "sim");
}

// ---- the stream -----------------------------------------------------------------------

void NetworkConfig::onSerialize(net::StreamWriter& stream) {
  Log* log = &app().log();
  // Compression truncates: 12.5 × 32.767 = 409.59 is sent as 409 and read back as about 12.48.
  NetworkCompression::SendCompressedVector3(stream, transform().position(), log);
  NetworkCompression::SendCompressedVector3(stream, transform().eulerAngles(), log);
  for (float v : {VerticalSpeed, PlanarSpeed, HorizontalAxis, VerticalAxis, Height}) stream.write(v);
  stream.write(Grounded);
  stream.write(Stable);
  stream.write(Dash);
  // ownerUpdate does not copy the jet-pack action into JetPack, so it is taken from the brain at
  // the moment of sending.
  CharacterBrain* brain = character.get();
  stream.write(brain ? brain->actions().jetPack : JetPack);
  stream.write(nickname);
  stream.write(shown(verificado));
  stream.write(guildname);
  stream.write(skinEscolhida);
  stream.write(currentAcessorioHead);
  stream.write(currentAcessorioHand);
  stream.write(currentAcessorioSchould);
  stream.write(Dance);
  stream.write(vip);
  stream.write(vivo);
}

void NetworkConfig::onDeserialize(net::StreamReader& stream, const net::StreamInfo& from) {
  Vec3 position(0.0f), euler(0.0f);
  // A failed read ends the update at that point. Fields already read keep their new values, while
  // m_Distance, m_Angle and lag remain those of the last complete update.
  if (!NetworkCompression::ReceiveCompressedVector3(stream, position)) return;
  m_NetworkPosition = position;
  if (!NetworkCompression::ReceiveCompressedVector3(stream, euler)) return;
  m_NetworkRotation = streammeasure::rotationFromEuler(euler);
  for (float* f : {&VerticalSpeed, &PlanarSpeed, &HorizontalAxis, &VerticalAxis, &Height})
    if (!stream.read(*f)) return;
  bool badge = false;
  if (!stream.read(Grounded) || !stream.read(Stable) || !stream.read(Dash) || !stream.read(JetPack) ||
      !stream.read(nickname) || !stream.read(badge))
    return;
  setShown(verificado, badge);
  if (!stream.read(guildname) || !stream.read(skinEscolhida) || !stream.read(currentAcessorioHead) ||
      !stream.read(currentAcessorioHand) || !stream.read(currentAcessorioSchould) || !stream.read(Dance) ||
      !stream.read(vip) || !stream.read(vivo))
    return;
  // The stream's identity is the owner's word; the room's record of it is the service's.
  if (identityFromRoom()) nameColour();
  // Written after the room's record has replaced the streamed nickname, so the label shows the
  // room's name whenever there is one.
  if (auto* t = nameTxt.get()) t->setText(nickname);
  if (auto* t = GuildnameTxt.get()) t->setText(guildname);
  // The gap is measured once per update, from where this copy stands now to the new target.
  // Synchronize takes its step sizes from it until the next update.
  m_Distance = glm::length(transform().position() - m_NetworkPosition);
  m_Angle = streammeasure::angleBetween(transform().rotation(), m_NetworkRotation);
  lag = streammeasure::lag(app().shared<net::RoomClient>().serverTime(), from.sentServerTime);
}

}  // namespace tarrow
