#pragma once
// Keys of the device's stored settings that the match reads and the shop, cosmetics and
// settings write (the shared ones live with their owners: profile, lobby, economy).
namespace tarrow::keys {

inline constexpr const char* skinsave = "skinsave";                ///< skin index
inline constexpr const char* skinsavehand = "skinsavehand";        ///< hand accessory, −1 none
inline constexpr const char* skinsavehead = "skinsavehead";        ///< head accessory
inline constexpr const char* skinsaveschould = "skinsaveschould";  ///< shoulder accessory, −1 none
inline constexpr const char* animType = "animType";                ///< 1: the ninja animation set
inline constexpr const char* rankead = "rankead";    ///< "true": the qualification race counts as ranked
inline constexpr const char* mapaFire = "mapaFire";  ///< "true" while a fire course is played
inline constexpr const char* modo = "modo";          ///< present: the last member standing also wins
inline constexpr const char* sensibilidade = "sensibilidade";      ///< camera yaw/pitch speed (float)

}  // namespace tarrow::keys
