/*
 * Reads, repairs and extends id lists held as "_"-joined text. The public functions split the text
 * through eachPiece, directly or by way of ids; wellFormed joins the valid ids again and append
 * builds on that result. No parsed form is kept between calls.
 */
#include "profile/ItemList.h"

#include <charconv>
#include <unordered_set>

namespace tarrow::itemlist {

namespace {

/// The id a piece names: plain digits, no sign, no leading zero, within int range.
bool pieceId(std::string_view piece, int& id) {
  // Refusing "07" leaves one spelling per id, which lets owns compare text instead of numbers.
  if (piece.empty() || (piece.size() > 1 && piece.front() == '0')) return false;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
  return error == std::errc() && end == piece.data() + piece.size() && id >= 0;
}

template <class Fn>
void eachPiece(std::string_view list, Fn fn) {
  size_t start = 0;
  // "_3_12" yields "", "3" and "12"; start then becomes 6, past the size of 5, and the loop ends.
  // An empty list yields one empty piece.
  while (start <= list.size()) {
    size_t at = list.find('_', start);
    if (at == std::string_view::npos) at = list.size();
    fn(list.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

std::vector<int> ids(std::string_view list) {
  std::vector<int> out;
  std::unordered_set<int> seen;
  eachPiece(list, [&](std::string_view piece) {
    int id = 0;
    if (pieceId(piece, id) && seen.insert(id).second) out.push_back(id);
  });
  return out;
}

bool owns(std::string_view list, int id) {
  bool found = false;
  const std::string text = std::to_string(id);
  eachPiece(list, [&](std::string_view piece) { found = found || piece == text; });
  return found;
}

std::string wellFormed(std::string_view list) {
  if (list.empty() || list == "_") return std::string(list);
  const bool leadingId = list.front() != '_';
  std::string out;
  // Only a first id without a leading "_" goes in bare: "0_4_4" becomes "0_4", while "_3__x_12"
  // becomes "_3_12".
  for (int owned : ids(list)) out += (out.empty() && leadingId ? "" : "_") + std::to_string(owned);
  return out.empty() ? "_" : out;
}

bool append(std::string& list, int id, bool emptyMeansZero) {
  if (id < 0 || owns(list, id)) return false;
  if (emptyMeansZero && list.empty()) list = "0";
  // Rewritten from its ids, so a damaged list goes back to the backend well-formed.
  std::string out = wellFormed(list);
  // A lone "_" means no items; kept, it would turn an append of 5 into "__5".
  if (out == "_") out.clear();
  const bool leadingId = !list.empty() && list.front() != '_' && !out.empty();
  list = out + (out.empty() && leadingId ? "" : "_") + std::to_string(id);
  return true;
}

}  // namespace tarrow::itemlist
