// OpenGL contexts of the SDL window (platform/GlContext.h).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/GlContext.h"

namespace sorbeth {

// What a context and the window that made it share: the window clears it when it is destroyed,
// so that a context that outlives its window does nothing.
struct CSdlGlLink {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// Makes a context of `request` on `window` (made with SDL_WINDOW_OPENGL), current on return; a
// robust request that the driver refuses is tried once more without robustness. The GL attributes
// are reset afterwards, so that SDL's own renderer is not asked for the same kind of context. Null
// with the reason in `error` on failure. `link` receives the window and the context.
std::unique_ptr<IGlContext> CreateSdlGlContext(const std::shared_ptr<CSdlGlLink>& link,
                                               const GlContextRequest& request, std::string& error);

}  // namespace sorbeth
