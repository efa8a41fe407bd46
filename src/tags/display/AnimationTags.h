// Registration of the tween tags (`lytween`, `lytweendel`, `tweenset`, `/tweenset`, `scetween`)
// and of the transition tag (`trans`).
#pragma once

namespace sorbeth {

class CSorbeth;
class CScreenContext;
class CTextEffectSets;

void RegisterTweenTags(CSorbeth& engine, CScreenContext& screen, CTextEffectSets& textEffects);
void RegisterTransitionTags(CSorbeth& engine, CScreenContext& screen);

}  // namespace sorbeth
