#pragma once
// Keys of the device's stored settings the lobby reads and writes, and its player properties.
namespace tarrow::keys {

inline constexpr const char* servidor = "servidor";      ///< region code of the chosen server
inline constexpr const char* avatar = "avatar";          ///< avatar picture index
inline constexpr const char* addfriend = "addfriend";    ///< "true"/"false": others may add this player
inline constexpr const char* friends = "friends";        ///< friends' nicknames, each followed by "&"
inline constexpr const char* lastroom = "lastroom";      ///< last custom or duel room joined; "0" once released
inline constexpr const char* x1 = "x1";                  ///< "true" after joining a duel room
inline constexpr const char* Espectador = "Espectador";  ///< "1": the spectator button was pressed

}  // namespace tarrow::keys

/// Player custom properties the lobby publishes and reads.
namespace tarrow::playerkeys {

inline constexpr const char* verificado = "verificado";
inline constexpr const char* avatar = "avatar";
inline constexpr const char* status = "status";
inline constexpr const char* addfriend = "addfriend";
inline constexpr const char* IsPlayerReady = "IsPlayerReady";
inline constexpr const char* PlayerLives = "PlayerLives";
inline constexpr const char* score = "score";
inline constexpr const char* PlayerLoadedLevel = "PlayerLoadedLevel";

}  // namespace tarrow::playerkeys
