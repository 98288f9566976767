// The player controller's punches, pushes, landing smoke and emotes. The struck player
// decides: only the owner's copy reacts to punch and push volumes it enters, and tells the
// others with `receiveHit`; remote copies only replay effects.
#include "course/Bounce.h"
#include "economy/emojis_Network.h"
#include "match/Impact_Player.h"
#include "match/Player_NetConfig.h"
#include "match/PushDown.h"
#include "match/Scene_NetConfig.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/kit/TouchInput.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/CanvasGroup.h"

namespace tarrow {

namespace {
// Local to this file through the unnamed namespace, so it does not clash with the function of the
// same name beside the controller's other methods.
void setShown(const Ref<GameObject>& o, bool shown) {
  if (auto* g = o.get()) g->setActive(shown);
}

/// The scene's punch button: usable and catching touches, or neither.
void setPunchButton(Scene_NetConfig* scene, bool usable) {
  GameObject* button = scene ? scene->btn_attack.get() : nullptr;
  if (!button) return;
  if (auto* b = button->getComponent<Selectable>()) b->setInteractable(usable);
  if (auto* group = button->getComponent<CanvasGroup>()) {
    group->setInteractable(usable);
    group->setBlocksRaycasts(usable);
  }
}
}  // namespace

// ---- the owner's buttons --------------------------------------------------------------

void Player_NetConfig::punchAndEmoteButtons() {
  TouchInput& touch = app().shared<TouchInput>();
  // `net.attack` is both the streamed flag and the cooldown gate. After a press at 0 s, the swoosh
  // and sound come at 0.2 s, the hit volume and `attack2` go off at 1 s, and at 5 s the flag
  // clears, the swoosh hides and the button returns.
  if (touch.buttonDown("attack") && !net.attack) {
    invoke("AtiveAttack", kPunchEffectDelay, [this] {
      if (auto* audio = playerAudio.get()) audio->playOneShot(DashClip);
      setShown(slash_fx, true);
    });
    if (auto* anim = net.anim.get()) anim->setTrigger("Attack");
    invoke("DesactiveAttack", kPunchCooldown, [this] {
      net.attack = false;
      setShown(slash_fx, false);
      setPunchButton(scene_config.get(), true);
    });
    // Sent to the others because the owner has just triggered its own animation and queued its own
    // swoosh; including itself would play them twice.
    if (pv) pv->call("sendAttack", net::CallTarget::Others);
    setPunchButton(scene_config.get(), false);
    net.attack = true;
    // Reaches the struck player's device through the stream, where `struckBy` reads it from the
    // puncher's copy.
    attack2 = true;
    invoke("returnattack2", kHitWindow, [this] {
      attack2 = false;
      if (auto* impact = trigger_Impact.get()) impact->setEnabled(false);
    });
    if (auto* impact = trigger_Impact.get()) impact->setEnabled(true);
  }
  // The button hides itself until its cooldown ends, 60 s for the flag or 30 s for the wave. The
  // animation is not started here: the call goes to all, the owner included, and its handler plays
  // it.
  if (touch.buttonDown("bandeirao")) {
    bool flag = Anim_Emoji == 1;
    invoke("returnBye", flag ? kFlagCooldown : kWaveCooldown, [this] { setShown(net.btn_bandeirao, true); });
    if (pv) pv->call(flag ? "bandeirao" : "bye", net::CallTarget::All);
    net.bandeiraoActive = true;
    setShown(net.btn_bandeirao, false);
  }
}

// ---- volumes the owner's body enters --------------------------------------------------

void Player_NetConfig::OnTriggerEnter(Collider& other) {
  if (!started_ || !owner_) return;
  // One volume may match several rules, always in this order.
  struckBy(other);
  pushedBy(other);
  finishVolumes(other);
}

void Player_NetConfig::struckBy(Collider& volume) {
  auto* impact = volume.getComponent<Impact_Player>();
  // A set `lastHit` means immunity, whoever throws the next punch. The checks after it discard the
  // player's own fist and a puncher whose hit window is closed.
  if (!impact || lastHit) return;
  GameObject* puncher = impact->player.get();
  if (!puncher || puncher == &gameObject()) return;
  auto* theirs = puncher->getComponent<Player_NetConfig>();
  if (!theirs || !theirs->attack2) return;
  HitPlayer(puncher->transform().forward() * kStruckSpeed, kStruckSeconds);
  // Carries the sound, particles and animation of the hit. The push itself is applied on this
  // device alone, and the others see it as streamed movement.
  if (pv) pv->call("receiveHit", net::CallTarget::All);
  lastHit = &volume.gameObject();
  invoke("coldownHit", kHitImmunity, [this] { lastHit = nullptr; });
}

void Player_NetConfig::pushedBy(Collider& volume) {
  if (volume.gameObject().tag() != "BlockDash") return;
  auto* pad = volume.getComponent<Bounce>();
  if (!pad) return;
  // Thrown back against a +z facing, along a −z one: never toward +z.
  Vec3 facing = transform().forward();
  // With force 10, facing (0, 0, 1) gives (0, 0, -10), and facing (0, 0, -1) gives the same. A
  // purely sideways facing has z = 0 and is pushed along itself: (1, 0, 0) gives (10, 0, 0).
  Vec3 push = facing.z > 0.0f ? -facing * pad->force : facing * pad->force;
  HitPlayer(push, pad->stunTime);
}

// ---- pushes ---------------------------------------------------------------------------

void Player_NetConfig::HitPlayer(const Vec3& velocityF, float time) {
  // Replaces the velocity instead of adding to it, so the speed before the hit does not change the
  // strength of the push.
  if (auto* body = net.rigdb.get()) body->setVelocity(velocityF);
  startRoutine(pushDown(app(), net.rigdb, kPushDownForcePerMass, time));
}

// ---- effects --------------------------------------------------------------------------

GameObject* Player_NetConfig::spawnEffect(const std::string& prefab, const Vec3& position, const Quat& rotation) {
  if (prefab.empty()) return nullptr;
  return app().instantiate(prefab, position, rotation);
}

// Expects `pv` to be set; `registerCalls` checks that before calling.
void Player_NetConfig::registerCombatCalls() {
  net::NetworkView* view = pv.get();
  // Replays the look of a punch. The hit volume on a remote copy is switched by `Sync_Network`
  // from the streamed flag, not here.
  view->onCall("sendAttack", net::CallSender::Owner, [this] {
    if (auto* anim = net.anim.get()) anim->setTrigger("Attack");
    invoke("AtiveAttack", kPunchEffectDelay, [this] {
      if (auto* audio = playerAudio.get()) audio->playOneShot(DashClip);
      setShown(slash_fx, true);
    });
  });
  view->onCall("receiveHit", net::CallSender::Owner, [this] {
    if (auto* audio = playerAudio.get()) audio->playOneShot(net.hitclip);
    spawnEffect(net.particle_hit, transform().position(), maths::identity());
    if (auto* anim = net.anim.get()) anim->setTrigger("hit");
  });
  view->onCall("fallSmoke", net::CallSender::Owner, [this] {
    // An empty effect name also returns null, so it is logged like a failed spawn.
    if (!spawnEffect(smokeEffect, transform().position() + Vec3(0.0f, 0.1f, 0.0f), transform().rotation()))
      app().log().error("error");
  });
  view->onCall("bandeirao", net::CallSender::Owner, [this] {
    invoke("bandeirao_coldown", kFlagEffectDelay, [this] {
      // The anchor is read when the delay ends, so the flag appears where the character is then,
      // one unit above the anchor or, without one, above the character's own position.
      Vec3 anchor = net.pos_bandeirao ? net.pos_bandeirao->transform().position() : transform().position();
      spawnEffect(net.flagEffect, anchor + Vec3(0.0f, 1.0f, 0.0f), maths::identity());
    });
    if (auto* anim = net.anim.get()) anim->setTrigger("bandeirao");
  });
  view->onCall("bye", net::CallSender::Owner, [this] {
    if (auto* anim = net.anim.get()) anim->setTrigger("bye");
  });
  view->onCall("SendEmoji", net::CallSender::Owner, [this](int32_t id, Vec3 pos) {
    if (auto* picker = emojis_net.get()) picker->emojiNetwork(id, pos);
    else app().log().warningf("emoji {} for a character without an emote picker", id);
  });
}

}  // namespace tarrow
