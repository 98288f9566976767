#pragma once
// Keys of the device's stored settings that the economy reads and writes: match results
// left by the match scenes, one-time gifts, the cooldown chest, the wheel and effect choices.
// The duel flag "x1" is the lobby's (lobby/LobbyKeys.h).
namespace tarrow::keys {

inline constexpr const char* finishGameMod = "finishGameMod";  ///< "win@rankead", "loser@custom", …
inline constexpr const char* newexp = "newexp";        ///< float: experience of the last qualification race
inline constexpr const char* newtrofeu = "newtrofeu";  ///< float: trophies of it (negative: lost)
inline constexpr const char* finish = "finish";        ///< its result, "win" or "loser"
inline constexpr const char* quit = "quit";                    ///< the last ranked match was left early
inline constexpr const char* pingalto = "pingalto";            ///< removed from the match for high ping
inline constexpr const char* receivecoinurl3 = "receivecoinurl3";  ///< the one-time coin gift was paid
inline constexpr const char* soco = "soco";                    ///< the punch button is unlocked
inline constexpr const char* ganheiskin = "ganheiskin";        ///< the one-time skin gift was paid

inline constexpr const char* timebau = "timebau";        ///< seconds left before the next chest
inline constexpr const char* rewardbau = "rewardbau";    ///< chests earned in the cycle
inline constexpr const char* receivebau = "receivebau";  ///< chests opened in the cycle
inline constexpr const char* limitbau = "limitbau";
inline constexpr const char* roleta = "roleta";          ///< free wheel spins left

inline constexpr const char* skin = "skin";              ///< material name of the equipped skin
inline constexpr const char* Anim_Emoji = "Anim_Emoji";
inline constexpr const char* tchauzin = "tchauzin";
inline constexpr const char* bandeirao = "bandeirao";
inline constexpr const char* effecthand = "effecthand";

}  // namespace tarrow::keys
