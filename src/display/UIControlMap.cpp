#include "display/UIControlMap.h"

#include <vector>

namespace sorbeth {

void CUIControlMap::Set(const std::string& name, std::shared_ptr<CDisplayObject> control) {
  controls_[name] = std::move(control);
}

CDisplayObject* CUIControlMap::Find(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second.get();
}

void CUIControlMap::Update(const CMatrix2D& screen) {
  // A control's callback may reach the tags (a variable's change); the controls being updated
  // stay alive until the pass ends even if the map changes meanwhile.
  std::vector<std::shared_ptr<CDisplayObject>> controls;
  controls.reserve(controls_.size());
  for (const auto& entry : controls_) controls.push_back(entry.second);
  for (const auto& control : controls) control->Update(screen, 255);
}

void CUIControlMap::Draw(const CMatrix2D& screen) {
  for (const auto& entry : controls_) entry.second->Draw(screen, 255);
}

}  // namespace sorbeth
