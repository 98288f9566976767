#pragma once
// The version answer of the backend ("version.php").
#include <string>

namespace tarrow {

struct versionInfo {
  std::string version;      ///< the current release; contains "0" while the backend is in maintenance
  std::string maxPlayers;   ///< decimal text: capacity of the realtime service
  std::string msg;
  std::string demoVersion;  ///< a second accepted version, for a test build

  template <class V>
  void fields(V& v) {
    v("version", version);
    v("maxPlayers", maxPlayers);
    v("msg", msg);
    v("demoVersion", demoVersion);
  }
};

}  // namespace tarrow
