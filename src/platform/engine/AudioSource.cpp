/*
 * Creates one speaker object on first use, exempts it from scene unloading and remembers its
 * source in the App's shared records, so later calls reuse it.
 */
#include "platform/engine/AudioSource.h"

#include "platform/engine/App.h"

namespace tarrow {

namespace {

struct InterfaceSounds {
  Ref<AudioSource> source;
};

}  // namespace

AudioSource& interfaceSounds(App& app) {
  auto& sounds = app.shared<InterfaceSounds>();
  if (!sounds.source) {
    GameObject* speaker = app.createObject("InterfaceSounds");
    app.dontDestroyOnLoad(speaker);
    sounds.source = speaker->addComponent<AudioSource>();
  }
  return *sounds.source;
}

}  // namespace tarrow
