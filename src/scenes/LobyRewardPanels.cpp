// The rewards of the menu: the reward presentation, the level-up panel, reward codes, the
// cooldown chest, the reward wheel and the emoji preview, wired to the menu player.
#include "economy/LevelUp.h"
#include "economy/Network_BasePlayer.h"
#include "economy/RewardTables.h"
#include "economy/RewardTarrow.h"
#include "economy/Roleta.h"
#include "economy/rewardCod.h"
#include "economy/reward_coldown.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/SpinWheel.h"
#include "profile/Conexao.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/EventConfig.h"

namespace tarrow {

namespace {

// Builds the menu's reward features and connects them through the pointers that LobyScene carries.
// The helpers find widgets by path and fill the fields of the component that drives them, and
// addRewardPanels calls them in order. The presentation is shared: the code panel, the chest and
// the wheel all receive it. The scene must already hold the player, the account controller and the
// backend client.
constexpr int kEmojiCount = 6;
// Character limit of the code field; a longer code could not be entered whole.
constexpr int kRewardCodeLength = 16;

RewardTarrow* addPresentation(LobyScene& s) {
  App& app = s.app;
  GameObject* panel = kit::object(app, "Canvas/RewardTarrow");
  // The fields are filled after addComponent, which works because buildLobyScene holds a batch
  // that keeps components from waking until the wiring is done.
  auto* present = panel->addComponent<RewardTarrow>();
  present->canvas = panel->addComponent<CanvasGroup>();
  present->tittle = kit::widget<Text>(app, "Canvas/RewardTarrow/tittle");
  present->amount = kit::widget<Text>(app, "Canvas/RewardTarrow/amount");
  present->icon = kit::widget<Image>(app, "Canvas/RewardTarrow/icon");
  present->btn_receber =
      kit::onClick(kit::widget<Button>(app, "Canvas/RewardTarrow/btn_receber"), present, &RewardTarrow::fechar);
  kit::onClick(kit::widget<Button>(app, "Canvas/RewardTarrow/btn_equipar"), present, &RewardTarrow::EquiparPersonagem);
  present->eventConfig = s.eventConfig;
  present->player = s.player;
  return present;
}

LevelUp* addLevelUp(LobyScene& s) {
  App& app = s.app;
  GameObject* panel = kit::object(app, "Canvas/LevelUp");
  auto* level = panel->addComponent<LevelUp>();
  level->panel = panel;
  level->txt_level = kit::widget<Text>(app, "Canvas/LevelUp/txt_level");
  level->txt_gold = kit::widget<Text>(app, "Canvas/LevelUp/txt_gold");
  level->txt_gema = kit::widget<Text>(app, "Canvas/LevelUp/txt_gema");
  // Closing only hides the panel; no LevelUp method is called by this button.
  kit::shows(kit::widget<Button>(app, "Canvas/LevelUp/btn_fechar"), panel, false);
  return level;
}

void addRewardCode(LobyScene& s) {
  App& app = s.app;
  GameObject* panel = kit::openedPanel(app, "Canvas/Menu/RewardCod", "Canvas/Menu/btn_abrirCodigo");
  auto* codes = panel->addComponent<rewardCod>();
  codes->inputCod = kit::widget<InputField>(app, "Canvas/Menu/RewardCod/InputCod");
  codes->inputCod->setCharacterLimit(kRewardCodeLength);
  codes->btn_receber = kit::onClick(kit::widget<Button>(app, "Canvas/Menu/RewardCod/btn_resgatar"), codes, &rewardCod::EnterCod);
  codes->reward = s.reward;
  codes->player = s.player;
  codes->con = s.conexao;
  codes->teste = s.backend;
}

void addCooldownChest(LobyScene& s) {
  App& app = s.app;
  auto* chest = kit::object(app, "Canvas/Menu/Bau")->addComponent<reward_coldown>();
  chest->timetxt = kit::widget<Text>(app, "Canvas/Menu/Bau/timetxt");
  chest->countReward = kit::widget<Text>(app, "Canvas/Menu/Bau/countReward");
  // Opened through the rewarded advert (the advertising area wires the button).
  GameObject* open = kit::object(app, "Canvas/Menu/Bau/btn_bau");
  chest->button = open;
  chest->anim = open->addComponent<Animator>();
  chest->Reward = s.reward;
  chest->recompensas = app.shared<RewardTables>().chest;
  // Published for the advertising area, so it has to be set before addAdsPanels, the last step of
  // buildLobyScene.
  s.chest = chest;
}

void addWheel(LobyScene& s) {
  App& app = s.app;
  GameObject* screen = kit::openedPanel(app, "Canvas/Canvasspin", "Canvas/Menu/btn_roleta");
  GameObject* wheelObject = kit::object(app, "Canvas/Canvasspin/Roleta");
  auto* widget = wheelObject->addComponent<SpinWheel>();
  widget->tickSound = wheelObject->addComponent<AudioSource>();
  auto* wheel = wheelObject->addComponent<Roleta>();
  wheel->wheel = widget;
  // The three lists run in parallel, one entry per prize in table order: the prize at index 3 has
  // its piece, type and unitid at position 3 of each. Adding to or reordering just one list would
  // pair a piece with another prize.
  for (const auto& prize : app.shared<RewardTables>().wheel) {
    widget->pieces.push_back(prize.piece);
    wheel->types.push_back(prize.type);
    wheel->unitids.push_back(prize.unitid);
  }
  wheel->Canvasspin = screen;
  wheel->Reward = s.reward;
  wheel->player = s.player;
  wheel->con = s.conexao;
  wheel->teste = s.backend;
  wheel->btn_Gemas = kit::onClick(kit::widget<Button>(app, "Canvas/Canvasspin/btn_Gemas"), wheel, &Roleta::SpinGemas);
  s.player->spin = wheel;
}

void addEmojiPreview(LobyScene& s) {
  App& app = s.app;
  Network_BasePlayer* player = s.player;
  player->emojiBalao = kit::object(app, "Canvas/Menu/emojiBalao");
  player->emojiImage = kit::widget<Image>(app, "Canvas/Menu/emojiBalao/emojiImage");
  player->emojiText = kit::widget<Text>(app, "Canvas/Menu/emojiBalao/emojiText");
  player->btn_emoji = kit::object(app, "Canvas/Menu/btn_emoji");
  // What each emote says in the bubble; its picture is the emote's own.
  static constexpr const char* captions[kEmojiCount] = {"Oi!", "Haha", "Bravo", "Chorando", "Uau", "GG"};
  // One index ties everything together: i = 2 gives the picture "emoji_2", the caption "Bravo",
  // the button "Canvas/Menu/btn_emoji/emoji_2" and the call selectEmoji(2).
  for (int i = 0; i < kEmojiCount; ++i) {
    player->emojis.push_back("emoji_" + std::to_string(i));
    // Raising kEmojiCount without adding a caption still compiles, but leaves a null pointer at
    // the end of the array.
    player->emojiNames.push_back(captions[i]);
    auto* b = kit::widget<Button>(app, "Canvas/Menu/btn_emoji/emoji_" + std::to_string(i));
    // Captures i by value so each button keeps its own index, and holds the player through a Ref
    // so a click does nothing once the player is gone.
    b->onClick.addListener([ref = Ref<Network_BasePlayer>(player), i] {
      if (auto* p = ref.get()) p->selectEmoji(i);
    });
  }
}

}  // namespace

void addRewardPanels(LobyScene& s) {
  // Must come before the code, chest and wheel helpers: they copy s.reward as it stands, so
  // running them earlier would leave them with a null pointer.
  s.reward = addPresentation(s);
  s.player->reward = s.reward;
  s.player->levelUp = addLevelUp(s);
  addRewardCode(s);
  addCooldownChest(s);
  addWheel(s);
  addEmojiPreview(s);
  kit::onClick(kit::widget<Button>(s.app, "Canvas/Menu/btn_canal"), s.player, &Network_BasePlayer::darSKin);
  kit::onClick(kit::widget<Button>(s.app, "Canvas/Menu/btn_moedasLink"), s.player, &Network_BasePlayer::OpenUrlReceiveCoin);
}

}  // namespace tarrow
