// The VST 2.4 module's entry point's work, callable without going through
// the export.
#pragma once

#include "plugin/VstInterface.h"

// The record of a new effect; null when the host answers 0 to the version
// request or anything fails.
AEffect* pluginEntry(audioMasterCallback audioMaster);
