#pragma once
// Switches the interface between Portuguese (as the scenes are written) and English by
// replacing label texts through two fixed word lists, entry i of one translating entry i of
// the other. The screens' other captions have English entries of their own (the authored
// caption table "screens/english.json"), matched whole in both directions, so every screen
// changes language. The choice is kept under the stored key "language" (1 = English).
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class Text;

class language : public Component {
 public:
  static constexpr int kEnglish = 1;

  int currentLanguage = 0;        ///< 1 = English, anything else Portuguese
  std::vector<Ref<Text>> texts;   ///< every label found at the last switch
  std::string pt, en;             ///< the two lists, comma-separated
  std::vector<std::string> l_pt, l_en;
  /// The screens' captions outside the two lists: Portuguese and English, read at creation.
  std::vector<std::pair<std::string, std::string>> captions;

  void SetLanguage(int value);
  void ChangeLanguage();
  /// Labels equal to a Portuguese entry become its English entry.
  void languageEN();
  /// Labels containing an English entry become its Portuguese entry.
  void defaultLanguage();

  /// A text as the lists compare it: surrounding white space removed, upper case.
  static std::string comparable(const std::string& text);

 protected:
  void Awake() override;
  void Start() override;

 private:
  /// For each label, entry by entry in order: a match (equal, or contained when not whole)
  /// replaces the label's text with the other list's entry; later entries see the new text.
  void replaceLabels(const std::vector<std::string>& from, const std::vector<std::string>& to, bool whole);
  /// Labels equal to a caption in one language become the caption in the other.
  void replaceCaptions(bool toEnglish);
};

}  // namespace tarrow
