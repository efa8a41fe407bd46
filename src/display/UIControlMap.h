// The UI controls of the screen (sliders), by name. They are updated and drawn after the layer
// tree, in name order, with the screen matrix; a control lives until it is removed, replaced
// under its name, or the screen goes.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "display/DisplayObject.h"

namespace sorbeth {

class CUIControlMap {
 public:
  // Stores `control` under `name`, destroying the control stored there before.
  void Set(const std::string& name, std::shared_ptr<CDisplayObject> control);
  // Destroys the control of that name; nothing when there is none.
  void Remove(const std::string& name) { controls_.erase(name); }
  CDisplayObject* Find(const std::string& name) const;
  bool Empty() const { return controls_.empty(); }

  void Update(const CMatrix2D& screen);
  void Draw(const CMatrix2D& screen);

 private:
  std::map<std::string, std::shared_ptr<CDisplayObject>> controls_;
};

}  // namespace sorbeth
