#include "platform/sdl/SdlGlContext.h"

namespace sorbeth {
namespace {

// Wraps an SDL context behind IGlContext; it holds a CSdlGlLink it shares with the window.
class CSdlGlContext : public IGlContext {
 public:
  CSdlGlContext(std::shared_ptr<CSdlGlLink> link, GlProfile profile, bool robust)
      : link_(std::move(link)), profile_(profile), robust_(robust) {}
  // Deletes only a context still recorded in the link. If the window's side already deleted it and
  // cleared the link, nothing is freed twice.
  ~CSdlGlContext() override {
    if (link_->context) SDL_GL_DeleteContext(link_->context);
    link_->context = nullptr;
  }

  GlProfile Profile() const override { return profile_; }
  bool IsRobust() const override { return robust_; }
  // Fails without calling SDL once the link is cleared; SDL_GL_MakeCurrent returns nonzero on
  // error.
  bool MakeCurrent() override {
    return !Alive() || SDL_GL_MakeCurrent(link_->window, link_->context) != 0;
  }
  void* GetProcAddress(const char* name) override {
    return Alive() ? SDL_GL_GetProcAddress(name) : nullptr;
  }
  void SwapBuffers() override {
    if (Alive()) SDL_GL_SwapWindow(link_->window);
  }
  bool SetSwapInterval(int interval) override {
    return !Alive() || SDL_GL_SetSwapInterval(interval) != 0;
  }
  // Stays at PixelSize's defaults when the window or the context has gone.
  PixelSize DrawableSize() const override {
    PixelSize size;
    if (Alive()) SDL_GL_GetDrawableSize(link_->window, &size.width, &size.height);
    return size;
  }

 private:
  // Every call checks both pointers, so once the window clears the link the wrapper does nothing
  // or reports failure.
  bool Alive() const { return link_->window != nullptr && link_->context != nullptr; }

  std::shared_ptr<CSdlGlLink> link_;
  GlProfile profile_;
  bool robust_;
};

// Resets first so that no attribute from an earlier request carries over. Then asks for a
// double-buffered 8-bit RGB buffer and a core 3.3 or ES 2.0 context.
void SetAttributes(const GlContextRequest& request, bool robust) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The renderer composes in textures of its own; the window's buffer needs neither depth nor
  // stencil.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  if (request.profile == GlProfile::kCore33) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  }
  if (robust) {
    // Robust access, with a GPU reset reported as a lost context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
  }
}

}  // namespace

std::unique_ptr<IGlContext> CreateSdlGlContext(const std::shared_ptr<CSdlGlLink>& link,
                                               const GlContextRequest& request,
                                               std::string& error) {
  SDL_GLContext context = nullptr;
  bool robust = request.robust;
  // At most two attempts. The first uses request.robust; if it fails with robustness asked, the
  // second tries without. A failure without robustness ends at once. For robust=true refused and
  // robust=false accepted, the context is made and IsRobust reports false. error keeps SDL's
  // message from the last failure.
  for (int attempt = 0; attempt < 2 && !context; ++attempt) {
    SetAttributes(request, robust);
    context = SDL_GL_CreateContext(link->window);
    if (!context) {
      error = SDL_GetError();
      if (!robust) break;
      robust = false;
    }
  }
  // Reset whether or not a context was made.
  SDL_GL_ResetAttributes();
  if (!context) return nullptr;
  error.clear();
  // Recording the context in the link lets the window delete it when the window is destroyed.
  link->context = context;
  return std::make_unique<CSdlGlContext>(link, request.profile, robust);
}

}  // namespace sorbeth
