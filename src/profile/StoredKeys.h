#pragma once
// Keys of the device's stored settings used by the profile, accounts, start-up and settings screens.
namespace tarrow::keys {

inline constexpr const char* cod = "cod";                  ///< the account code
inline constexpr const char* name = "name";                ///< nickname
inline constexpr const char* status = "status";            ///< copy of the account status
inline constexpr const char* verificado = "verificado";    ///< "sim" / "nao"
inline constexpr const char* guilda = "guilda";
inline constexpr const char* emailvinculado = "emailvinculado";  ///< e-mail linked on this device
inline constexpr const char* SendCOD = "SendCOD";          ///< a recovery code was requested here
inline constexpr const char* recupercao = "recupercao";    ///< an account was taken over by code
inline constexpr const char* terms = "terms";              ///< the start panel's terms were accepted
inline constexpr const char* firsterm = "firsterm";        ///< the first-run terms were confirmed
inline constexpr const char* term = "term";                ///< state of the terms toggle
inline constexpr const char* maxconneciton = "maxconneciton";  ///< capacity of the realtime service
inline constexpr const char* qualidade = "qualidade";      ///< graphics quality level
inline constexpr const char* volumeAudio = "volumeAudio";  ///< music volume (float)
inline constexpr const char* tamanhoBtn = "tamanhoBtn";    ///< on-screen controls: divisor of their design scale
inline constexpr const char* opacidadeBtn = "opacidadeBtn";  ///< on-screen controls: opacity of moved ones
inline constexpr const char* controlX = "x_";              ///< + a control's object name: its saved position
inline constexpr const char* controlY = "y_";
inline constexpr const char* timeColdownsx = "timeColdownsx";  ///< cool-down seconds carried across scenes
inline constexpr const char* language = "language";        ///< 1 = English interface, else Portuguese
inline constexpr const char* Desconectou = "Desconectou";  ///< the last match ended by a disconnection
/// The last profile upload not known to have reached the backend (its form as JSON); sent
/// again before the next profile load.
inline constexpr const char* perfilPendente = "perfilPendente";

/// Written to the device at once: losing them in a crash orphans the account on the backend
/// or loses a settled profile.
inline constexpr const char* writtenThrough[] = {cod, name, perfilPendente};

}  // namespace tarrow::keys
