// The composition root of every module (VST 2.4, LV2, VST3, CLAP): the one
// place that puts the effect and its editor together, so that neither the
// host boundary below nor the effect and its tests link the editor.
#include "editor/HaldParfelleView.h"
#include "effect/HaldParfelle.h"
#include "plugin/EffectFactory.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new HaldParfelle(audioMaster, HaldParfelleView::create);
}
