// The player controller's end of a race: checkpoints, the finish line, death volumes, the
// result each member's own client judges and shows, the end of the whole match, the death
// dissolve of elimination courses, spectating and leaving. Only crossing the finish line can
// win a race, and which crosser was first is settled by the room server (FirstFinisherClaim);
// everything else is judged from what this client has seen, and reaches the lobby through
// "finishGameMod".
#include <algorithm>

#include "economy/EconomyKeys.h"
#include "economy/emojis_Network.h"
#include "lobby/LobbyKeys.h"
#include "lobby/ModGame.h"
#include "match/FinishInformative.h"
#include "economy/MatchPrizes.h"
#include "match/FirstFinisherClaim.h"
#include "match/Player_NetConfig.h"
#include "match/Scene_NetConfig.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "match/ResultJingle.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Renderer.h"
#include "platform/kit/BotInput.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/kit/CharacterState.h"
#include "platform/kit/FollowCamera.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"

namespace tarrow {

namespace {
}  // namespace

namespace {
// Goes into the shared winner text when a match ends with nobody named. endOfMatch compares that
// text with the player's own name, so this value matches no ordinary name and the result stored is
// a loss.
constexpr const char* kNobodyWon = "Ninguem Ganhou";

void setShown(const Ref<GameObject>& o, bool shown) {
  if (auto* g = o.get()) g->setActive(shown);
}

bool shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }

// Clearing the alpha alone would leave an invisible group that still takes touches, so interaction
// and raycast blocking are switched off with it.
void hideGroup(CanvasGroup* group) {
  if (!group) return;
  group->setAlpha(0.0f);
  group->setInteractable(false);
  group->setBlocksRaycasts(false);
}

void setChildText(const Ref<GameObject>& holder, const std::string& text) {
  if (GameObject* o = holder.get())
    if (auto* t = o->getComponentInChildren<Text>(true)) t->setText(text);
}

/// The sphere and capsule of a player's body.
std::vector<Collider*> bodyColliders(GameObject& player, CharacterActor* actor) {
  std::vector<Collider*> out;
  // The actor's own capsule is preferred, and the component lookup is only the fallback, so the
  // capsule is not listed twice. Either shape may be absent: the list holds zero to two colliders,
  // and callers just loop over it.
  if (actor && actor->capsule()) out.push_back(actor->capsule());
  else if (auto* c = player.getComponent<CapsuleCollider>()) out.push_back(c);
  if (auto* s = player.getComponent<SphereCollider>()) out.push_back(s);
  return out;
}
}  // namespace

Player_NetConfig::~Player_NetConfig() = default;

// Looks the controller up by tag once and keeps it. While the scene has no controller yet the
// result is null and the next call searches again, so callers must test it. Remote calls go
// through here because they can arrive before scene_config has been filled.
Scene_NetConfig* Player_NetConfig::sceneOnDemand() {
  if (!scene_config)
    if (GameObject* controller = app().findWithTag("GameController"))
      scene_config = controller->getComponent<Scene_NetConfig>();
  return scene_config.get();
}

// The record belongs to the catalogue and is only pointed at here, never freed. It stays null
// until the scene controller is found and has its own record.
ModGame* Player_NetConfig::modGameOnDemand() {
  if (!modgame)
    if (Scene_NetConfig* scene = sceneOnDemand()) modgame = scene->modgame;
  return modgame;
}

// ---- volumes --------------------------------------------------------------------------

void Player_NetConfig::finishVolumes(Collider& volume) {
  GameObject& v = volume.gameObject();
  // The volume's first child marks the respawn point. The latest checkpoint touched replaces the
  // one before, with no check of which lies further along the course.
  if (v.tag() == "Checkpoint") checkPoint = v.transform().child(0);
  if (v.tag() == "Finish") {
    if (Scene_NetConfig* scene = sceneOnDemand(); scene && scene->SpawnChegada) triggerFinish = scene->SpawnChegada;
    // Must be read before Finish(), which sets finishGame itself. Reversed, no crossing would be
    // recorded and returnFinish1 would judge every finisher a loser.
    if (!net.finishGame) {
      crossedFinishLine_ = true;  // a race already over stays lost
      if (auto* audio = playerAudio.get()) audio->playOneShot(finishClip);
    }
    Finish();
    app().log().info("finsih");
  }
  if (v.tag() == "Dead") {
    // With a checkpoint stored, a death volume only sends the player back to it. Without one, the
    // fall ends the race through Finish(), and since crossedFinishLine_ stays false the result is
    // a loss.
    if (checkPoint) CheckPoint();
    else if (net.alive) Finish();
  }
}

void Player_NetConfig::CheckPoint() {
  net.alive = true;
  GameObject* point = checkPoint.get();
  if (!point) return;
  if (auto* actor = characterActor.get()) actor->teleport(point->transform().position(), point->transform().rotation());
  else transform().setPosition(point->transform().position());
  // A bot follows its own route, so after the jump it has to pick that route up again near the new
  // position.
  if (CharacterBrain* brain = characterBrain.get())
    if (auto* bot = brain->gameObject().getComponent<BotInput>()) bot->resumeNear(point->transform().position());
}

// ---- the player's own end of the race -------------------------------------------------

void Player_NetConfig::hideNameplateAndFist() {
  // Runs on the owner's copy from Finish() and on the other clients' copies from the
  // "PlayerFinish" call, so a player who is out looks the same everywhere.
  setShown(net.effectHand[0], false);
  setShown(net.effectHand[1], false);
  if (auto* name = Name_txt.get()) name->gameObject().setActive(false);
  setShown(VIP_ASAOBJ, false);
  setShown(VIP_TXT, false);
  setShown(Verificado, false);
}

// Keeps the x and z where the player stopped and takes only the height from the arrival point.
// Stopping at (4, 9, 30) with an arrival point at height 2 gives (4, 2, 30). With no arrival point
// the player's own height is used. finishpos must have been set by Finish() first.
Vec3 Player_NetConfig::finishPoint() const {
  float height = triggerFinish ? triggerFinish->transform().position().y : finishpos.y;
  return Vec3(finishpos.x, height, finishpos.z);
}

// Called twice: Finish() passes true to freeze the body at once, and returnFinish1 passes false to
// put it back in place, as it is kinematic by then. Body and character actor are both moved and
// stopped, so neither carries the old motion on.
void Player_NetConfig::placeAtFinishHeight(bool freezeBody) {
  Vec3 p = finishPoint();
  if (auto* body = net.rigdb.get()) {
    if (freezeBody) {
      body->setUseGravity(true);
      body->addForce(Vec3(0.0f, kFinishUpForce, 0.0f));
      body->setKinematic(true);
    }
    body->setVelocity(Vec3(0.0f));
    body->movePosition(p);
  }
  if (auto* actor = characterActor.get()) {
    actor->move(p);
    actor->setPosition(p);
    actor->setVelocity(Vec3(0.0f));
    actor->setPlanarVelocity(Vec3(0.0f));
  }
}

void Player_NetConfig::disableMovement() {
  if (auto* a = characterActor.get()) a->setEnabled(false);
  if (auto* b = characterBrain.get()) b->setEnabled(false);
  if (auto* s = characterState.get()) s->setEnabled(false);
}

// Ends the owner's race once: finishGame turns later calls away after the two menus are hidden. It
// freezes the player, tells the other clients, and leaves the verdict to returnFinish1 after
// kResultDelay. Falls, crossing the line, spectating, losing focus and high ping all come through
// here.
void Player_NetConfig::Finish() {
  setShown(net.btn_bandeirao, false);
  if (auto* emotes = emojis_net.get()) setShown(emotes->canvasGeral, false);  // the emoji picker
  if (net.finishGame) return;
  // Taken before placeAtFinishHeight, which builds its target from this position.
  finishpos = transform().position();
  if (auto* s = characterState.get()) s->setAnimationSet(net.runtimeAnimatorController);
  if (auto* anim = net.anim.get()) anim->setAnimationSet(net.runtimeAnimatorController);
  placeAtFinishHeight(true);
  net.alive = false;
  // Stamped with this client's clock, the same clock that stamps the other members' "PlayerFinish"
  // calls, so outlastedByAnother can compare the two directly.
  outSeenAt_ = app().time();
  if (auto* steps = footStep.get()) steps->stop();
  if (pv) pv->call("PlayerFinish", net::CallTarget::Others);
  invoke("returnFinish1", kResultDelay, [this] { returnFinish1(); });
  hideNameplateAndFist();
  net.finishGame = true;
}

// Judges the owner's result. Elimination asks whether anyone is still standing; other categories
// ask whether the line was crossed. A possible win goes through a claim whose answer arrives in a
// callback, and a sure loss is reported directly.
void Player_NetConfig::returnFinish1() {
  ModGame* mode = modgame;
  if (!mode || saiu) return;  // a player who left keeps the result stored at creation
  Scene_NetConfig* scene = scene_config.get();
  bool spectator = app().settings().hasKey(keys::Espectador);
  if (mode->category == ModGame::Category::Elimination) {
    // Members who went out in the same moment are heard a round trip later: until then they
    // would still count as standing.
    const double roundTrip = app().shared<net::RoomClient>().roundTripTime() / 1000.0;
    // Checks again later instead of judging early. Out at 50.0 with a 100 ms round trip, the
    // verdict falls no sooner than 50.1 plus twice kSameMomentSeconds. That is one
    // kSameMomentSeconds longer than the window in outlastedByAnother, so a member who went out
    // clearly later has had time to be heard.
    if (double wait = outSeenAt_ + roundTrip + 2 * kSameMomentSeconds - app().time(); wait > 0.0) {
      invoke("returnFinish1", wait, [this] { returnFinish1(); });
      return;
    }
    // The owner's own flag was cleared by Finish(), so zero means that nobody else is standing as
    // far as this client knows.
    int alive = 0;
    for (GameObject* o : app().findAllWithTag("Player"))
      if (auto* p = o->getComponent<Player_NetConfig>(); p && p->net.alive) ++alive;
    app().log().infof("players: {}", alive);
    // A spectator is out from its start: it may find nobody else here yet, but it never
    // wins nor ends the match. Members who went out together each find nobody left, so the
    // room server settles which of them was out last.
    if (alive <= 0 && !spectator && !outlastedByAnother()) {
      // Kept in a member because the answer comes through a callback and the claim must outlive
      // this call. It uses its own key, so being last out is not mixed up with being first across
      // the line.
      if (!lastOut_)
        lastOut_ = std::make_unique<FirstFinisherClaim>(app().shared<net::RoomClient>(), app().log(),
                                                        FirstFinisherClaim::kLastOutKey);
      lastOut_->claim([this](bool last) { eliminationResult(last); });
    } else {
      eliminationResult(false);
    }
    return;
  }
  ++mode->Count_Finish;  // this client's count now includes its own player
  // Only crossing the line can win, and the room server settles who crossed it first: the
  // count also holds members who fell out, left or only watch, and may miss a crosser
  // whose news is still on the way. Any other end of the race is a loss.
  if (crossedFinishLine_) {
    // Held in a member for the same reason as lastOut_. The steps below do not wait for the
    // answer: the player is stopped and moved whatever the server says.
    if (!firstFinisher_) firstFinisher_ = std::make_unique<FirstFinisherClaim>(app().shared<net::RoomClient>(), app().log());
    firstFinisher_->claim([this](bool first) { raceResult(first); });
  } else {
    raceResult(false);
  }
  if (scene) hideGroup(scene->Mobile_controller.get());
  placeAtFinishHeight(false);
  disableMovement();
  transform().setPosition(finishPoint());
  if (!spectator) startRoutine(SpawnParticle(transform().position(), celebrationEffect));
  // The owner no longer counts as racing in lastRacerLeft. Elimination sets this later, in
  // eliminationResult, so that a claim still on its way keeps the match open.
  outJudged_ = true;
  invoke("returFinish2", kControlsHideDelay, [this] { returFinish2(); });
}

// Receives the verdict directly or from the claim's callback, by which time the player may have
// left; saiu then drops it. The last one out names itself on every client and ends the match with
// "FINISHGame", which makes endOfMatch act there.
void Player_NetConfig::eliminationResult(bool last) {
  if (saiu) return;
  Scene_NetConfig* scene = scene_config.get();
  if (last) {
    if (scene) setShown(scene->Canvas_Win, true);
    startRoutine(SpawnParticle(transform().position(), celebrationEffect));
    endGameInfo(false);
    attCanvasFinish(true);
    if (pv) pv->call("FINISHGame", net::CallTarget::All);
  } else {
    attCanvasFinish(false);
    if (scene) setShown(scene->Canvas_Loser, true);
  }
  outJudged_ = true;
  invoke("returFinish2", kControlsHideDelay, [this] { returFinish2(); });
}

// Tells whether some other member was seen going out clearly later. With a 100 ms round trip and
// this player out at 50.0, a member seen out at 50.1 plus kSameMomentSeconds or earlier is the
// same moment and is left to the server. Members still standing are not looked at, as the caller
// has already counted them.
bool Player_NetConfig::outlastedByAnother() const {
  // Members out in the same moment each see the others go out first: those the server
  // settles; one seen clearly later simply outlasted this one.
  const double sameMoment = app().shared<net::RoomClient>().roundTripTime() / 1000.0 + kSameMomentSeconds;
  for (GameObject* o : app().findAllWithTag("Player"))
    if (auto* p = o->getComponent<Player_NetConfig>(); p && p != this && p->outSeenAt_ > outSeenAt_ + sameMoment)
      return true;
  return false;
}

void Player_NetConfig::raceResult(bool first) {
  if (saiu) return;
  Scene_NetConfig* scene = scene_config.get();
  // Read when the answer arrives, so members who ended their race while the claim was pending are
  // included.
  int count = modgame ? modgame->Count_Finish : 1;
  if (first) {
    endGameInfo(false);
    attCanvasFinish(true);
    if (scene) setShown(scene->Canvas_Win, true);
    if (auto* anim = net.anim.get()) anim->setBool("Dance", true);
    colocation = count;
  } else {
    attCanvasFinish(false);
    if (scene) setShown(scene->Canvas_Loser, true);
    // Beaten on the line: someone was through first, counted here or not yet.
    colocation = crossedFinishLine_ ? std::max(count, 2) : count;
  }
}

void Player_NetConfig::returFinish2() {
  Scene_NetConfig* scene = scene_config.get();
  if (scene) hideGroup(scene->Mobile_controller.get());
  invoke("DeadReturn", kWatchDelay, [this] { DeadReturn(); });
  if (scene) scene->attPlayerInRoom();
}

// Movement is switched off again here because eliminationResult, unlike the race path, has not
// done it. Then the camera turns to another player.
void Player_NetConfig::DeadReturn() {
  disableMovement();
  AssistirProximoJogador();
}

// Position and effect name are taken by value because the routine runs on across frames after its
// caller has returned.
Routine Player_NetConfig::SpawnParticle(Vec3 position, std::string effect) {
  for (;;) {
    position += Vec3(0.0f, kCelebrationRise, 0.0f);
    spawnEffect(effect, position, maths::identity());
    CountParticleSpawn -= 1.0f;
    co_await seconds(kCelebrationPause);
    // The test comes after the spawn, so there is at least one burst: a counter of 3 goes 2, 1, 0,
    // -1 and gives four, each kCelebrationRise higher. The counter is a member and is not refilled
    // here.
    if (CountParticleSpawn < 0.0f) break;
  }
}

// ---- results --------------------------------------------------------------------------

void Player_NetConfig::attCanvasFinish(bool win) {
  if (!modgame) return;
  playResultJingle(app(), win);
  bool ranked = modgame->mod == ModGame::Mod::Rakead;
  // Gives values such as "win@rankead" or "loser@custom". Each call overwrites the last, so a
  // later verdict replaces an earlier one, and it is written before the panel checks so that a
  // missing panel cannot lose it.
  app().settings().setString(keys::finishGameMod, std::string(win ? "win" : "loser") + (ranked ? "@rankead" : "@custom"));
  Scene_NetConfig* scene = scene_config.get();
  GameObject* panel = scene ? (win ? scene->Canvas_Win.get() : scene->Canvas_Loser.get()) : nullptr;
  if (!panel) return;
  panel->setActive(true);
  auto* info = panel->getComponent<FinishInformative>();
  if (!info) return;
  // The figures the menu's settlement will credit for this result, from the same table.
  MatchPrize prize = app().shared<MatchPrizes>().prize(ranked ? "rankead" : "custom", win ? "win" : "loser").value_or(MatchPrize{});
  // Negative numbers carry their own sign: 15 becomes "+15", -5 stays "-5" and a missing prize
  // shows "+0".
  auto plus = [](int n) { return (n < 0 ? "" : "+") + std::to_string(n); };
  setChildText(info->exp, plus(prize.exp));
  setChildText(info->gold, plus(prize.coins));
  setShown(info->rank, ranked);
  if (ranked) setChildText(info->rank, plus(prize.trophies));
  if (auto* nick = info->nickName.get(); nick && InfoPlayer) nick->setText(InfoPlayer->namePlayer);
}

void Player_NetConfig::endGameInfo(bool drawn) {
  std::string nick = drawn ? "Ninguem Ganhou!" : (InfoPlayer ? InfoPlayer->namePlayer : std::string());
  if (pv) pv->call("PlayerWin", net::CallTarget::All, nick);
}

void Player_NetConfig::ReturnEndGameInfo() {
  Scene_NetConfig* scene = scene_config.get();
  if (!scene) return;
  setShown(scene->canvas_playerWin, true);
  setShown(scene->btn_proximoJogador, false);
}

// Only the owner's copy watches for the end of the match, so each client handles it for its own
// player and not for the remote ones.
void Player_NetConfig::LateUpdate() {
  if (started_ && owner_) endOfMatch();
}

// Says whether nobody has been racing for kNobodyLeftSeconds. It keeps a timer between calls: -1
// means not running, the first call that finds nobody starts it, and anyone found racing resets
// it. The owner counts as racing until its own verdict is in.
bool Player_NetConfig::lastRacerLeft() {
  bool racing = !outJudged_;
  for (GameObject* o : app().findAllWithTag("Player"))
    if (auto* p = o->getComponent<Player_NetConfig>(); p && p->isActiveAndEnabled() && p->net.alive) racing = true;
  if (racing) {
    nobodyRacingSince_ = -1.0;
    return false;
  }
  // The last one out names itself within a round trip; past that, nobody will.
  if (nobodyRacingSince_ < 0.0) nobodyRacingSince_ = app().time();
  return app().time() - nobodyRacingSince_ >= kNobodyLeftSeconds;
}

// Runs every frame until the end is handled. The match is over when Finish is set, by the race
// clock or by "FINISHGame", or when an elimination course has run empty. The winner text then
// decides: a name settles the result, while an empty text means a race nobody won or a name still
// awaited.
void Player_NetConfig::endOfMatch() {
  ModGame* mode = modgame;
  Scene_NetConfig* scene = scene_config.get();
  if (!mode || !scene) return;
  bool run = mode->category == ModGame::Category::Run;
  if (mode->Start && !mode->Finish && run && mode->Timer <= 0.0) mode->Finish = true;  // the race clock ran out
  if (!mode->Start || shown(scene->canvas_playerWin)) return;
  if (!mode->Finish && !(mode->category == ModGame::Category::Elimination && lastRacerLeft())) return;
  Text* winner = scene->playerWin.get();
  std::string named = winner ? winner->text() : std::string();
  if (named.empty() && !run && lastRacerLeft()) {
    // The last racer left instead of falling, or the last ones fell together: nobody is left
    // to be out last, and the match ends with nobody named.
    mode->Finish = true;
    if (winner) winner->setText(kNobodyWon);
    named = kNobodyWon;
  }
  if (named.empty()) {
    // Outside a race an empty name only means that the winner's call has not arrived yet, so this
    // waits for a later frame.
    if (!run || mode->Timer > 0.0 || resultHandled) return;
    attCanvasFinish(false);
    if (winner) winner->setText(kNobodyWon);
    invoke("ReturnEndGameInfo", kEndPanelDelay, [this] { ReturnEndGameInfo(); });
    resultHandled = true;
    // The clock may have stopped a player who was still running and never went through Finish().
    disableMovement();
    return;
  }
  if (resultHandled) return;
  // A race with a named winner still runs until its clock is out, so the others can finish.
  if (mode->category != ModGame::Category::Elimination && mode->Timer > 0.0) return;
  // The named player keeps the win already stored; everyone else has a loss written, possibly a
  // second time, which playResultJingle keeps silent.
  if (!InfoPlayer || InfoPlayer->namePlayer != named) attCanvasFinish(false);
  invoke("ReturnEndGameInfo", kEndPanelDelay, [this] { ReturnEndGameInfo(); });
  resultHandled = true;
}

// ---- the death dissolve of elimination courses ----------------------------------------

void Player_NetConfig::EffectDead(float stepSeconds) {
  ModGame* mode = modgame;
  if (!mode || net.alive || mode->category != ModGame::Category::Elimination || net.activeEffectDead) return;
  CharacterActor* actor = characterActor.get();
  if (actor) actor->setEnabled(false);
  std::vector<Collider*> colliders = bodyColliders(gameObject(), actor);
  // Triggers let the dissolving body overlap others without pushing them; the colliders are
  // switched off only once it has shattered.
  for (Collider* c : colliders) c->setTrigger(true);
  GameObject* mesh = mode->typeEffect == ModGame::TypeEffect::Fire  ? net.Mesh_effectFire.get()
                     : mode->typeEffect == ModGame::TypeEffect::Ice ? net.Mesh_EffectIce.get()
                                                                     : nullptr;
  if (!mesh) return;
  mesh->setActive(true);
  if (auto* renderer = mesh->getComponent<Renderer>()) {
    float cutoff = renderer->material().getFloat("_Cutoff");
    if (cutoff > 0.0f) {
      renderer->material().setFloat("_Cutoff", cutoff - stepSeconds);  // falls by 1 per second
      return;
    }
  }
  for (Collider* c : colliders) c->setEnabled(false);
  setShown(net.MeshPrincipal, false);
  spawnEffect(net.shatter, transform().position() + Vec3(0.0f, 1.0f, 0.0f), maths::identity());
  mesh->setActive(false);
  if (pv) pv->call("PlayerDeadEffect", net::CallTarget::Others);
  net.activeEffectDead = true;
  setShown(net.items_accessories, false);
  setShown(net.items_head, false);
  setShown(net.items_schould, false);
  setShown(VIP_ASAOBJ, false);
}

// Other clients skip the dissolve and go straight to the shatter. It is spawned at the body's
// current place, and only after kRemoteDeadReset is the hidden body moved to the origin.
void Player_NetConfig::remoteDeadEffect() {
  for (Collider* c : bodyColliders(gameObject(), characterActor.get())) c->setTrigger(true);
  setShown(net.items_accessories, false);
  setShown(net.items_head, false);
  setShown(net.items_schould, false);
  setShown(net.MeshPrincipal, false);
  setShown(VIP_ASAOBJ, false);
  spawnEffect(net.shatter, transform().position() + Vec3(0.0f, 1.0f, 0.0f), maths::identity());
  invoke("NewPositionDead", kRemoteDeadReset, [this] { NewPositionDead(); });
}

void Player_NetConfig::NewPositionDead() {
  if (auto* body = net.rigdb.get()) body->setPosition(Vec3(0.0f));
  else transform().setPosition(Vec3(0.0f));
}

// ---- spectating -----------------------------------------------------------------------

void Player_NetConfig::transparentResultPanels() {
  Scene_NetConfig* scene = scene_config.get();
  if (!scene) return;
  for (GameObject* panel : {scene->Canvas_Win.get(), scene->Canvas_Loser.get()}) {
    if (!panel) continue;
    auto* group = panel->getComponent<CanvasGroup>();
    if (!group) group = panel->addComponent<CanvasGroup>();
    // Only the alpha changes. The panels can still become active, so desactiveCanvas_Finish still
    // finds one showing and lets a spectator leave.
    group->setAlpha(0.0f);
  }
}

// Picks a random player and tries once more if that one is out. Two misses leave the camera alone,
// and the same player may be picked again. Below two members there is nobody else to watch.
void Player_NetConfig::AssistirProximoJogador() {
  if (app().settings().hasKey(keys::Espectador)) transparentResultPanels();
  const net::CurrentRoom* room = app().shared<net::RoomClient>().room();
  if (!room || room->playerCount() < 2) return;
  std::vector<GameObject*> players = app().findAllWithTag("Player");
  if (players.empty()) return;
  auto pick = [&] { return players[app().random().range(0, static_cast<int>(players.size()))]; };
  auto alive = [](GameObject* o) {
    auto* p = o->getComponent<Player_NetConfig>();
    return p && p->net.alive;
  };
  GameObject* chosen = pick();
  if (!alive(chosen)) chosen = pick();
  if (!alive(chosen)) return;  // the camera keeps its target
  if (auto* cam = my_cam.get()) cam->setTarget(chosen);
}

void Player_NetConfig::spectatorStart() {
  Scene_NetConfig* scene = scene_config.get();
  if (scene) setShown(scene->btn_proximoJogador, true);
  if (pv) pv->call("Espec", net::CallTarget::All);
  transparentResultPanels();
  // Puts the spectator out through the normal path. returnFinish1 reads the Espectador key to
  // refuse it a win, so that key must still be set when the verdict falls.
  Finish();
  AssistirProximoJogador();
}

// ---- leaving --------------------------------------------------------------------------

void Player_NetConfig::sair() {
  app().settings().deleteKey(keys::Espectador);
  if (!isOwner()) return;
  // Set before leaving the room, so delayed verdicts and claim answers that still arrive return
  // without writing a result.
  saiu = true;
  zerarInfoModGame();
  app().shared<net::RoomClient>().leaveRoom();
}

void Player_NetConfig::desactiveCanvas_Finish() {
  Scene_NetConfig* scene = scene_config.get();
  if (!scene || !(shown(scene->Canvas_Win) || shown(scene->Canvas_Loser))) return;
  setShown(scene->Canvas_Win, false);
  setShown(scene->Canvas_Loser, false);
  sair();
}

// Going to the background counts as quitting only in a ranked match with others in the room and
// the race not yet ended. Finish() runs before sair() so the other clients hear that this player
// is out.
void Player_NetConfig::OnApplicationFocus(bool focused) {
  if (focused || !started_ || !owner_ || !modgame || modgame->mod != ModGame::Mod::Rakead) return;
  const net::CurrentRoom* room = app().shared<net::RoomClient>().room();
  if (!room || room->playerCount() <= 1) return;
  if (net.finishGame) return;  // the race is over and its result stored: going away quits nothing
  if (net.alive) Finish();
  app().settings().setString(keys::quit, "1");
  sair();
}

void Player_NetConfig::highPing() {
  // saiu stops a second departure while the first is under way. The round trip is in milliseconds,
  // as is kHighPingMs.
  if (saiu || app().shared<net::RoomClient>().roundTripTime() < kHighPingMs) return;
  app().settings().setString(keys::pingalto, "sim");
  app().log().info("ping alto");
  if (net.alive) Finish();
  sair();
}

void Player_NetConfig::OnDisable() {
  app().settings().deleteKey(keys::Espectador);
  if (!started_ || !owner_) return;
  zerarInfoModGame();
  // Finish() clears alive, so a player whose race has ended keeps the result already stored.
  if (net.alive) attCanvasFinish(false);  // an unfinished player has lost
}

// ---- remote calls ---------------------------------------------------------------------

void Player_NetConfig::registerFinishCalls() {
  // pv is used without a test, so the view must be assigned before this is called.
  net::NetworkView* view = pv.get();
  view->onCall("PlayerFinish", net::CallSender::Owner, [this] {
    net.alive = false;
    // This is the time the news arrived, not the time the player fell, which is why the
    // comparisons allow for a round trip.
    outSeenAt_ = app().time();
    ModGame* mode = modGameOnDemand();
    hideNameplateAndFist();
    if (mode) {
      // "PlayerFinish" goes to the others only, so these counts cover remote players; the owner
      // adds itself to Count_Finish in returnFinish1.
      --mode->Players_alive;
      ++mode->Count_Finish;
    }
    if (Scene_NetConfig* scene = sceneOnDemand()) scene->attPlayerInRoom();
  });
  view->onCall("PlayerWin", net::CallSender::Owner, [this](std::string nick) {
    if (Scene_NetConfig* scene = sceneOnDemand())
      if (auto* text = scene->playerWin.get()) text->setText(nick);
  });
  view->onCall("FINISHGame", net::CallSender::Owner, [this] {
    if (ModGame* mode = modGameOnDemand()) mode->Finish = true;
  });
  view->onCall("PlayerDeadEffect", net::CallSender::Owner, [this] { remoteDeadEffect(); });
  view->onCall("Espec", net::CallSender::Owner, [this] { setShown(personagem_Model, false); });
}

}  // namespace tarrow
