// The effect a module makes for its host: defined once by the product (the
// composition root), called by the VST 2.4 entry point and by the bridge
// every other format stands on.
#pragma once

#include "plugin/VstInterface.h"

class AudioEffect;

// Makes the effect for a host; may throw (std::bad_alloc), never returns null.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
