/*
 * Looks a name up in the map first and touches the disk only on a miss, storing even a failed read
 * so the next call stops there.
 */
#include "platform/audio/ClipLibrary.h"

#include "platform/engine/Log.h"

namespace tarrow::audio {

std::shared_ptr<const SoundClip> ClipLibrary::find(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::filesystem::path path = folder_ / (name + ".wav");
  ClipReadResult read = readWavFile(path);
  if (!read.clip) log_.warningf("sound: clip \"{}\" plays silent: {} ({})", name, read.error, path.string());
  return clips_[name] = std::move(read.clip);
}

}  // namespace tarrow::audio
