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

// Sizes the caption array and bounds the loop in addEmojiPreview. Raising it without adding
// captions would leave null entries in the array; adding captions without raising it does not
// compile.
constexpr int kEmojiCount = 6;
constexpr int kRewardCodeLength = 16;

// Builds the shared prize view and returns it, so that addRewardPanels can store it before the
// other builders copy the pointer. It needs s.player and s.eventConfig to be set already.
RewardTarrow* addPresentation(LobyScene& s) {
  App& app = s.app;
  GameObject* panel = kit::panel(app, "RewardTarrow", s.canvas, false);
  auto* present = panel->addComponent<RewardTarrow>();
  present->canvas = panel->addComponent<CanvasGroup>();
  present->tittle = kit::text(app, "tittle", panel);
  present->amount = kit::text(app, "amount", panel);
  present->icon = kit::image(app, "icon", panel);
  present->btn_receber = kit::button(app, "btn_receber", panel, present, &RewardTarrow::fechar);
  kit::button(app, "btn_equipar", panel, present, &RewardTarrow::EquiparPersonagem);
  present->eventConfig = s.eventConfig;
  present->player = s.player;
  return present;
}

// The component lives on the very panel it is given as its panel field, and that panel starts
// hidden. The caller hands the result to the player.
LevelUp* addLevelUp(LobyScene& s) {
  App& app = s.app;
  GameObject* panel = kit::panel(app, "LevelUp", s.canvas, false);
  auto* level = panel->addComponent<LevelUp>();
  level->panel = panel;
  level->txt_level = kit::text(app, "txt_level", panel);
  level->txt_gold = kit::text(app, "txt_gold", panel);
  level->txt_gema = kit::text(app, "txt_gema", panel);
  kit::closer(app, "btn_fechar", panel);
  return level;
}

// Copies s.reward, so it has to follow addPresentation; run earlier, it would keep a null pointer.
// Input is limited to kRewardCodeLength characters, so a longer code could not be typed in full.
void addRewardCode(LobyScene& s) {
  App& app = s.app;
  GameObject* panel = kit::panel(app, "RewardCod", s.menu, false);
  auto* codes = panel->addComponent<rewardCod>();
  codes->inputCod = kit::input(app, "InputCod", panel, kRewardCodeLength);
  codes->btn_receber = kit::button(app, "btn_resgatar", panel, codes, &rewardCod::EnterCod);
  codes->reward = s.reward;
  codes->player = s.player;
  codes->con = s.conexao;
  codes->teste = s.backend;
  kit::opener(app, "btn_abrirCodigo", s.menu, panel);
  kit::closer(app, "btn_fechar", panel);
}

// Publishes the chest in s.chest, which addAdsPanels needs later to connect the advert. Unlike the
// reward-code panel, this area is visible in the menu from the start.
void addCooldownChest(LobyScene& s) {
  App& app = s.app;
  GameObject* area = kit::panel(app, "Bau", s.menu);
  auto* chest = area->addComponent<reward_coldown>();
  chest->timetxt = kit::text(app, "timetxt", area);
  chest->countReward = kit::text(app, "countReward", area);
  // Opened through the rewarded advert (the advertising area wires the button).
  Button* open = kit::button(app, "btn_bau", area);
  // Stores the object, not the Button; addAdsPanels fetches the Button component back from it to
  // attach the click.
  chest->button = &open->gameObject();
  chest->anim = open->gameObject().addComponent<Animator>();
  chest->Reward = s.reward;
  chest->recompensas = app.shared<RewardTables>().chest;
  s.chest = chest;
}

// Puts the drawn wheel (SpinWheel) and the prize logic (Roleta) on one object and links them. The
// screen is hidden until btn_roleta opens it.
void addWheel(LobyScene& s) {
  App& app = s.app;
  GameObject* screen = kit::panel(app, "Canvasspin", s.canvas, false);
  GameObject* wheelObject = app.createObject("Roleta", screen);
  auto* widget = wheelObject->addComponent<SpinWheel>();
  widget->tickSound = wheelObject->addComponent<AudioSource>();
  auto* wheel = wheelObject->addComponent<Roleta>();
  wheel->wheel = widget;
  // Fills three parallel lists in one pass, so that one index describes the same prize in each:
  // the table's second prize is pieces[1], types[1] and unitids[1]. Skipping or reordering an
  // entry in just one list would pair a wheel slice with another prize.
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
  wheel->btn_Gemas = kit::button(app, "btn_Gemas", screen, wheel, &Roleta::SpinGemas);
  kit::closer(app, "btn_fechar", screen);
  kit::opener(app, "btn_roleta", s.menu, screen);
  // addAdsPanels reads this field to link the free spins to the wheel, so the wheel must exist
  // before the adverts are wired.
  s.player->spin = wheel;
}

void addEmojiPreview(LobyScene& s) {
  App& app = s.app;
  Network_BasePlayer* player = s.player;
  GameObject* bubble = kit::panel(app, "emojiBalao", s.menu, false);
  player->emojiBalao = bubble;
  player->emojiImage = kit::image(app, "emojiImage", bubble);
  player->emojiText = kit::text(app, "emojiText", bubble);
  GameObject* buttons = kit::panel(app, "btn_emoji", s.menu);
  player->btn_emoji = buttons;
  static constexpr const char* captions[kEmojiCount] = {"Oi!", "Haha", "Bravo", "Chorando", "Uau", "GG"};
  // One index ties the picture name, the caption and the button together: i = 0 gives "emoji_0"
  // with "Oi!", and i = 5 gives "emoji_5" with "GG". The listener captures i by value, so each
  // button keeps its own number after the loop ends.
  for (int i = 0; i < kEmojiCount; ++i) {
    player->emojis.push_back("emoji_" + std::to_string(i));
    player->emojiNames.push_back(captions[i]);
    auto* b = kit::button(app, "emoji_" + std::to_string(i), buttons);
    b->onClick.addListener([ref = Ref<Network_BasePlayer>(player), i] {
      if (auto* p = ref.get()) p->selectEmoji(i);
    });
  }
}

}  // namespace

void addRewardPanels(LobyScene& s) {
  s.reward = addPresentation(s);
  s.player->reward = s.reward;
  s.player->levelUp = addLevelUp(s);
  addRewardCode(s);
  addCooldownChest(s);
  addWheel(s);
  addEmojiPreview(s);
  kit::button(s.app, "btn_canal", s.menu, s.player, &Network_BasePlayer::darSKin);
  kit::button(s.app, "btn_moedasLink", s.menu, s.player, &Network_BasePlayer::OpenUrlReceiveCoin);
}

}  // namespace tarrow
