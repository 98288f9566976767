#pragma once
// The sounds a device can play, by clip name: "<folder>/<name>.wav", read on first use and
// kept. A clip that cannot be read is reported once in the log and then plays as silence.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/SoundClip.h"

namespace tarrow {
class Log;
}

namespace tarrow::audio {

class ClipLibrary {
 public:
  ClipLibrary(std::filesystem::path folder, Log& log) : folder_(std::move(folder)), log_(log) {}

  /// The clip of that name, or nullptr when it is missing or unreadable.
  std::shared_ptr<const SoundClip> find(const std::string& name);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  Log& log_;
  std::map<std::string, std::shared_ptr<const SoundClip>> clips_;  // nullptr: reported missing
};

}  // namespace tarrow::audio
