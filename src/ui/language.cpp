/*
 * Translates the labels of the running scene in place, using only the text each one shows at that
 * moment. Awake loads the word lists and the caption table, Start reapplies a stored choice of
 * English, and SetLanguage stores a new choice and applies it. Both routes end in ChangeLanguage,
 * which gathers the labels and splits the lists before a word pass and a caption pass run over
 * them. The two passes run in opposite order for the two directions.
 */
#include "ui/language.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/App.h"
#include "platform/engine/TextFile.h"
#include "platform/ui/Text.h"
#include "profile/StoredKeys.h"

namespace tarrow {

namespace {

// Entries keep their own spaces and repeats; the English list splits its custom-room line in
// two at its comma, which keeps the two lists aligned.
constexpr const char* kPortugueseWords =
    "RECOMENDADO,(ALEATORIO),200 GEMAS PARA GIRAR,Carregando...,Outra Conta,Buscando Jogadores...,PRÊMIOS "
    "GRÁTIS,roleta da sorte,trocar servidor,girar,carregando,gratis,e ganhe skin,Inscreva-se "
    "Agora,gemas,inscrever-se,servidor,jogar,diversos,outros,pacote de "
    "gemas,moedas,entrar,criar,comprar,fechar,loja,guilda,treino,competitivo,sala "
    "personalizada,efeitos,skins,mensagem,novidades,eventos,amigos,rank,roleta,musica,qualidade,vincular "
    "conta,resgatar cod,editar hud,vidioma,voltar ,sair do jogo,media,alta,baixo,lista de "
    "amigos,publico,privado,excluir lista,lista de jogadores, espectador,jogadores,codigo da sala,diversos "
    "50%,Skins 40%,Efeitos 10%,Moedas 45%,Gemas 35%,Skins 20%,bolsa de gemas,baú de gemas,Para entrar em "
    "sala personalizada,digite o codigo abaixo,Super ice block,Eliminação sobreviva,Jungle Adventure,corra "
    "até a chegada,Fire Tower,Eliminação sobreviva,Jungle Training,corra até a chegada,Fall Glass,corra até "
    "a chegada,Battle Ice,Eliminação sobreviva,Treino,Jogo livre,Jogadores,Tempo,Senbilidade,Salvar,Sair";

// Position is the only link between the lists: a word added to or dropped from one of them shifts
// every later pair. An entry cannot hold a comma, since each comma starts a new one.
constexpr const char* kEnglishWords =
    "RECOMMEND,(RANDOM),200 GEMS FOR SPIN,Loading...,Other account,search for players...,free prizes,lucky "
    "roulette,trade server,spin,loading,free,and get a skin,Subscribe "
    "Now,gems,subscribe,server,play,others,others,gem pack,coins,join,create,buy,close,shop, guild, "
    "training, competitive, custom room,effects,skins,message,news,events,friends,rank,roulette,music,quality,link "
    "account, redeem code,edit hud, video, back, exit game,media, high,down,friends list,public,private,delete "
    "list, player list, spectator,players,room code,Diverse 50%,Skins 40%,Effects 10%,Coins 45%,Gems "
    "35%,Skins 20%,Pouch of gems,Chest of gems,To enter the custom party, enter the party code below,Super "
    "Ice Block,Elimination survive,Jungle Adventure,Run to the finish line,Fire Tower,Elimination "
    "survive,Jungle Training,Run to the finish line,Fall Glass,Run to the finish line,Battle Ice,Elimination "
    "survive,Training,Free game,Players,Time,Sensiblilty,Save,Quit";

// Empty pieces are kept so that positions stay aligned: "a,,b" gives three entries, and an empty
// list gives one empty entry.
std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t comma; (comma = list.find(',', from)) != std::string::npos; from = comma + 1)
    out.push_back(list.substr(from, comma - from));
  out.push_back(list.substr(from));
  return out;
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Only the ends are trimmed, inner spaces stay. " até " becomes "ATÉ": the é is C3 A9, and A9 less
// 0x20 is 89, the second byte of É. Text of nothing but white space becomes empty.
std::string language::comparable(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  std::string out = text.substr(first, last - first);
  for (size_t i = 0; i < out.size(); ++i) {
    // Where char is signed, the byte 0xC3 would be negative and never equal 0xC3 without this
    // cast.
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // Accented Latin letters (à … þ, but not ÷) are two bytes in UTF-8; their capitals sit
      // 0x20 lower in the second byte, as in the Portuguese words of the lists.
      auto next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return out;
}

void language::Awake() {
  pt = kPortugueseWords;
  en = kEnglishWords;
  auto file = app().assetsDir() / "screens" / "english.json";
  // Exceptions are switched off, so malformed text yields a discarded value; a file that cannot be
  // read is parsed as empty text and ends the same way. Neither is an object, and both leave
  // captions empty.
  auto table = nlohmann::json::parse(readTextFile(file).value_or(""), nullptr, false);
  if (!table.is_object()) {
    app().log().errorf("{}: no caption table; only the two word lists translate", file.string());
    return;
  }
  for (auto& [portuguese, english] : table.items()) {
    if (english.is_string()) captions.emplace_back(portuguese, english.get<std::string>());
    else app().log().errorf("{}: caption '{}' has no English text", file.string(), portuguese);
  }
}

void language::Start() {
  auto& settings = app().settings();
  // With no stored choice the labels keep the language they were written in.
  if (!settings.hasKey(keys::language)) return;
  currentLanguage = settings.getInt(keys::language);
  if (currentLanguage == kEnglish) ChangeLanguage();
}

void language::SetLanguage(int value) {
  app().settings().setInt(keys::language, value);
  currentLanguage = value;
  ChangeLanguage();
}

// The labels are gathered afresh at each switch, so those created since the last one are included.
// The passes read texts, l_pt and l_en, which must therefore be filled before either is called.
void language::ChangeLanguage() {
  texts.clear();
  for (GameObject* o : app().world().objects())
    if (!o->isDestroyed())
      for (Text* t : o->getComponents<Text>()) texts.emplace_back(t);
  l_pt = split(pt);
  l_en = split(en);
  if (currentLanguage != 0) languageEN();
  else defaultLanguage();
}

void language::languageEN() {
  replaceLabels(l_pt, l_en, true);
  replaceCaptions(true);
}

void language::defaultLanguage() {
  // The captions go back first: an English caption holding a word of the English list (as
  // "free coins" holds "free") would otherwise become that word's Portuguese entry.
  replaceCaptions(false);
  replaceLabels(l_en, l_pt, false);
}

void language::replaceCaptions(bool toEnglish) {
  // A label changes at most once here: the first matching caption wins and ends the search. Where
  // two Portuguese captions share one English text, the way back gives the one that comes first in
  // captions.
  for (auto& ref : texts) {
    Text* label = ref.get();
    if (!label) continue;
    std::string shown = comparable(label->text());
    for (const auto& [portuguese, english] : captions)
      if (shown == comparable(toEnglish ? portuguese : english)) {
        label->setText(toEnglish ? english : portuguese);
        break;
      }
  }
}

void language::replaceLabels(const std::vector<std::string>& from, const std::vector<std::string>& to,
                             bool whole) {
  // The shorter list sets the bound, so surplus entries are ignored. It also keeps l_pt[i] in the
  // log below within range, as l_pt is one of the two lists in both directions.
  size_t entries = std::min(from.size(), to.size());
  for (auto& ref : texts) {
    Text* label = ref.get();
    if (!label) continue;
    for (size_t i = 0; i < entries; ++i) {
      // The label is read again for each entry because a match further down may just have changed
      // it.
      std::string shown = comparable(label->text()), entry = comparable(from[i]);
      // Both passes log the comparison with the Portuguese entry.
      app().log().info("texto: " + shown + "_COMpare:" + (whole ? entry : comparable(l_pt[i])));
      // There is no break after a match. "Treino" stands twice in the Portuguese list: the first
      // entry turns the label into " training", which the second no longer equals.
      if (whole ? shown == entry : shown.find(entry) != std::string::npos) {
        app().log().info("FOI___________________");
        label->setText(to[i]);
      }
    }
  }
}

}  // namespace tarrow
