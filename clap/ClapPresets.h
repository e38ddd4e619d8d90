// The factory presets as CLAP hosts find them: a preset-discovery factory of
// one provider, which lists the presets as the plug-in's own (no files),
// each under its name as its key, for the plug-in's preset-load extension.
#pragma once

#include "clap/ClapInterface.h"

namespace clap {

const PresetDiscoveryFactory& presetDiscoveryFactory();

}  // namespace clap
