// `tarrow play --tour DIR` as a person starts it, on a private X display: the program walks
// every screen from a first run on and exits 0; the record it writes of each screen is read
// back and every screen is checked as a player would look at it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/Programs.h"
#include "fixtures/TempFolder.h"
#include "fixtures/VirtualDisplay.h"

namespace tarrow::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Box {
  float x0, y0, x1, y1;
  float overlap(const Box& o) const {
    float w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
    return w > 0 && h > 0 ? w * h : 0.0f;
  }
};
Box boxOf(const json& w) { return {w["rect"][0], w["rect"][1], w["rect"][2], w["rect"][3]}; }

std::string lastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

/// Words a player reads never look like an object's name ("btn_loja", "TXT_Coins").
bool looksLikeObjectName(const std::string& caption, const std::string& path) {
  static const std::regex identifier("^[A-Za-z]+_[A-Za-z0-9_]*$");
  return caption == lastName(path) || std::regex_match(caption, identifier);
}

/// The lines of a program's log that say what went wrong.
std::string problemsIn(const std::string& log) {
  std::string out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("tarrow play:") != std::string::npos || line.find(" error:") != std::string::npos) out += line + "\n";
  return out;
}

/// What is wrong with one screen, as "check: detail" lines. The checks: "outside" (a widget
/// beyond the window), "panel" (flowed into a fallback panel that lists object names),
/// "object-name" (a caption that is an object's name), "unlabelled" (a button the fallback
/// labels with its object name), "overlap" (two controls on top of each other), "no-way-back"
/// (the screen's way out is not drawn).
std::vector<std::string> faultsOf(const json& screen) {
  std::vector<std::string> faults;
  const float width = screen["window"][0], height = screen["window"][1];
  std::vector<const json*> controls;
  for (const json& w : screen["widgets"]) {
    const std::string path = w["path"], kind = w["kind"], layer = w["layer"], caption = w["caption"];
    if (layer == "world") continue;  // nameplates stand where their players are
    Box b = boxOf(w);
    if (b.x0 < -1 || b.y0 < -1 || b.x1 > width + 1 || b.y1 > height + 1) faults.push_back("outside: " + path);
    if (layer == "panel") faults.push_back("panel: " + path);
    bool worded = kind == "text" || kind == "button" || kind == "toggle";
    if (worded && !caption.empty() && looksLikeObjectName(caption, path))
      faults.push_back("object-name: " + path + " \"" + caption + "\"");
    if ((kind == "button" || kind == "toggle") && caption.empty() && layer == "panel")
      faults.push_back("unlabelled: " + path);
    if (w["interactive"]) controls.push_back(&w);
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const std::string a = (*controls[i])["path"], b = (*controls[j])["path"];
      if (a.rfind(b + "/", 0) == 0 || b.rfind(a + "/", 0) == 0) continue;  // a control inside another
      if (boxOf(*controls[i]).overlap(boxOf(*controls[j])) > 4.0f) faults.push_back("overlap: " + a + " and " + b);
    }
  if (!screen["back"].get<std::string>().empty() && !screen["backDrawn"])
    faults.push_back("no-way-back: " + screen["back"].get<std::string>());
  return faults;
}

/// The checks a screen does not pass yet, by screen name: empty now that every screen is a
/// screen file; a screen that needs one again is listed here with the reason and taken off
/// once it passes (a check that passes again is reported below).
const std::map<std::string, std::set<std::string>> kKnownFaults = {};

TEST(Tour, WalksEveryScreenFromAFirstRunAndEachReadsAsAGameScreen) {
  const auto& display = VirtualDisplay::shared();
  ASSERT_FALSE(display.name().empty()) << display.error();
  TempFolder folder("tour");
  fs::path shots = folder.path / "shots";
  ProgramRun run = runProgram(TARROW_CLIENT_PROGRAM,
                              {"play", "--tour", shots.string(), "--state", (folder.path / "state").string()}, 900);
  ASSERT_EQ(run.exitCode, 0) << problemsIn(run.err);

  std::ifstream in(shots / "tour.json");
  json report = json::parse(in, nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_EQ(report["failure"], "");
  const json& screens = report["screens"];
  EXPECT_GE(screens.size(), 20u);
  std::set<std::string> names;
  for (const json& screen : screens) names.insert(screen["name"].get<std::string>());
  for (const char* needed : {"primeira-vez-termos", "cadastro", "menu", "loja", "roleta-girando", "configuracoes",
                             "configuracoes-em-ingles", "editor-de-controles", "lobby-servidores", "sala-x1",
                             "buscando-jogadores", "partida-contagem", "partida-vai", "partida-corrida",
                             "treino-vitoria", "carregando", "correio", "ranking", "subiu-de-nivel",
                             "partida-configuracoes", "sala-personalizada-aberta", "aviso-sem-moedas"})
    EXPECT_TRUE(names.count(needed)) << "the tour reaches " << needed;
  EXPECT_TRUE(names.count("partida-vitoria") || names.count("partida-derrota")) << "the race's result panel";
  // Every "screen" step of the shipped script wrote its picture (a "$shown" one under one of the
  // names its "await" gives), and nothing else was written.
  std::ifstream scriptFile(fs::path(TARROW_SOURCE_DIR) / "assets" / "tour" / "tour.json");
  json script = json::parse(scriptFile, nullptr, false);
  ASSERT_FALSE(script.is_discarded());
  size_t planned = 0;
  json lastAwait;
  for (const json& step : script["steps"]) {
    if (step.contains("await")) lastAwait = step["await"];
    if (!step.contains("screen")) continue;
    ++planned;
    std::string name = step["screen"];
    if (name != "$shown") {
      EXPECT_TRUE(names.count(name)) << "the script's screen " << name << " was written";
      continue;
    }
    bool any = false;
    for (auto& [path, shownName] : lastAwait.items()) any = any || names.count(shownName.get<std::string>());
    EXPECT_TRUE(any) << "one of the result screens " << lastAwait.dump() << " was written";
  }
  EXPECT_EQ(screens.size(), planned) << "one picture per screen step of the script";

  for (const json& screen : screens) {
    const std::string name = screen["name"];
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(shots / (name + ".png")));
    EXPECT_GT(screen["widgets"].size(), 0u) << "something to read";
    std::set<std::string> known, seen;
    if (auto k = kKnownFaults.find(name); k != kKnownFaults.end()) known = k->second;
    for (const std::string& fault : faultsOf(screen)) {
      std::string check = fault.substr(0, fault.find(':'));
      seen.insert(check);
      if (!known.count(check)) ADD_FAILURE() << fault;
    }
    for (const std::string& check : known)
      if (!seen.count(check)) std::cout << "tour: " << name << " now passes \"" << check << "\"; take it off the list\n";
  }
}

TEST(TourChecks, EachCheckFindsTheFaultItNames) {
  // One screen of 1280×720 with a fault of each kind, and what the checks must say.
  auto widget = [](std::string path, std::string kind, std::string caption, bool interactive, Box b,
                   std::string layer = "placed") {
    return json{{"path", path}, {"kind", kind}, {"caption", caption}, {"interactive", interactive},
                {"layer", layer}, {"rect", {b.x0, b.y0, b.x1, b.y1}}};
  };
  json screen = {{"name", "amostra"}, {"window", {1280, 720}}, {"back", "Canvas/P/btn_fechar"}, {"backDrawn", false},
                 {"widgets", json::array({
                                 widget("Canvas/P/btn_ok", "button", "Comprar", true, {100, 100, 300, 160}),
                                 widget("Canvas/P/btn_mais", "button", "Mais", true, {250, 120, 400, 180}),
                                 widget("Canvas/P/titulo", "text", "TXT_Coins", false, {0, 0, 200, 40}),
                                 widget("Canvas/P/fora", "text", "Olá", false, {1200, 700, 1300, 740}),
                                 widget("Canvas/Q/nome", "text", "nome", false, {0, 300, 100, 340}, "panel"),
                                 widget("Player/Nameplate/Name", "text", "Ana", false, {-50, -50, 10, 10}, "world"),
                                 widget("Canvas/P/btn_ok/Label", "text", "Comprar", false, {100, 100, 300, 160}),
                             })}};
  std::vector<std::string> faults = faultsOf(screen);
  std::vector<std::string> expected = {
      "object-name: Canvas/P/titulo \"TXT_Coins\"",
      "outside: Canvas/P/fora",
      "panel: Canvas/Q/nome",
      "object-name: Canvas/Q/nome \"nome\"",
      "overlap: Canvas/P/btn_ok and Canvas/P/btn_mais",
      "no-way-back: Canvas/P/btn_fechar",
  };
  std::sort(faults.begin(), faults.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(faults, expected);
}

}  // namespace
}  // namespace tarrow::test
