// The text renderer of a message layer: text with links. A link is a run of blocks whose
// characters react to the pointer: pointing at any of them makes the whole link glow (a white
// highlight behind each character that swings between clear and half opaque), and a click runs
// the link's action once and disables every link of the page until they are enabled again.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "anim/TweenBinding.h"
#include "display/Layer.h"
#include "graphics/Surface.h"
#include "text/TextRenderer.h"

namespace sorbeth {

class CLinkableTextRenderer : public CTextRenderer {
 public:
  using Action = std::function<void()>;

  // A character of a link: it knows whether the pointer is on it and whether it was clicked, and
  // draws its highlight behind the glyph.
  class CLinkableOneChar : public COneChar {
   public:
    using COneChar::COneChar;

    bool TakeClicked() {
      const bool clicked = clicked_;
      clicked_ = false;
      return clicked;
    }
    bool IsPointed() const { return pointed_; }
    // A disabled character ignores the pointer.
    void SetEnabled(bool enabled);
    // Whether the pointer at `x`, `y` (back-buffer pixels) lies on the highlight's rectangle,
    // by the world transform of the last update.
    bool HitTest(int x, int y) const;
    // Samples the pointer: `triggered` when the primary button went down this frame.
    void Point(int x, int y, bool triggered);

    void SetHighlight(std::shared_ptr<ILayer> highlight, int top, int height);
    const std::shared_ptr<ILayer>& GetHighlight() const { return highlight_; }
    void StartHighlight();
    void StopHighlight();

   protected:
    void Visit(const CMatrix2D& world, float alpha, bool drawPass) override;

   private:
    bool enabled_ = true;
    bool clicked_ = false;
    bool pointed_ = false;
    int highlightTop_ = 0;
    int highlightHeight_ = 0;
    std::shared_ptr<ILayer> highlight_;
    CTweenBinding highlightTween_;
  };

  class COneLink {
   public:
    explicit COneLink(Action action) : action_(std::move(action)) {}
    void AddChar(std::shared_ptr<CLinkableOneChar> c) { chars_.push_back(std::move(c)); }
    const std::vector<std::shared_ptr<CLinkableOneChar>>& GetChars() const { return chars_; }
    bool IsHovered() const { return hovered_; }
    void SetHovered(bool hovered) { hovered_ = hovered; }
    const Action& GetAction() const { return action_; }

   private:
    Action action_;
    std::vector<std::shared_ptr<CLinkableOneChar>> chars_;
    bool hovered_ = false;
  };

  CLinkableTextRenderer(std::shared_ptr<CFontRenderer> font,
                        std::shared_ptr<ILayerFactory> layerFactory,
                        std::shared_ptr<ISurfaceFactory> surfaceFactory);

  bool GetLinksAllowed() const { return linksAllowed_; }
  void SetLinksAllowed(bool allowed) { linksAllowed_ = allowed; }
  // Closes an open link and opens a new one whose characters run `action` when clicked.
  virtual void BeginLink(Action action);
  virtual void EndLink() { inLink_ = false; }
  bool IsInLink() const { return inLink_; }
  virtual void EnableLinks() { SetLinksEnabled(true); }
  virtual void DisableLinks() { SetLinksEnabled(false); }
  const std::vector<std::shared_ptr<COneLink>>& GetLinks() const { return links_; }

  // The pointer at `x`, `y` in back-buffer pixels, `triggered` when the primary button went down
  // this frame. Runs the action of a clicked link (after disabling all links) and starts or stops
  // the highlights; true when an action ran.
  bool UpdateLinks(int x, int y, bool triggered);

  bool AddBlock(std::shared_ptr<COneBlock> block) override;
  using CTextRenderer::ClearPage;
  void ClearPage(const EffectList& out) override;
  void Layout() override;
  std::shared_ptr<COneChar> CreateChar(int code, bool ruby) override;

 protected:
  std::shared_ptr<COneChar> NewChar(int ordinal, bool ruby) override;

 private:
  void SetLinksEnabled(bool enabled);

  std::shared_ptr<ILayerFactory> layerFactory_;
  std::shared_ptr<ISurfaceFactory> surfaceFactory_;
  bool linksAllowed_ = true;
  bool inLink_ = false;
  // AddBlock calls itself to carry blocks between lines; only the outermost call hands the
  // block's characters to the link.
  int addDepth_ = 0;
  std::vector<std::shared_ptr<COneLink>> links_;
};

}  // namespace sorbeth
