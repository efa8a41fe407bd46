// Registration of the tween tags (`lytween`, `lytweendel`, `tweenset`, `/tweenset`, `scetween`)
// and of the transition tag (`trans`).
#pragma once

namespace sorbeth {

class CSorbeth;
class CScreenContext;

void RegisterTweenTags(CSorbeth& engine, CScreenContext& screen);
void RegisterTransitionTags(CSorbeth& engine, CScreenContext& screen);

}  // namespace sorbeth
