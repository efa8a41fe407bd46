// The OpenGL objects of one context of the hardware renderer, and the small operations its
// surfaces and layers share. Private to graphics/gl/.
#pragma once

#include "graphics/Surface.h"
#include "graphics/gl/GlApi.h"
#include "graphics/gl/GlPrograms.h"

namespace sorbeth::gl {

static_assert(sizeof(GLuint) == sizeof(unsigned), "GL names are kept as unsigned");

struct CGlDevice {
  CGlApi api;
  CGlCaps caps;
  CGlPrograms programs;
  GLuint vertexArray = 0;  // core profile only
  GLuint vertexBuffer = 0;
  GLuint backTexture = 0;
  GLuint backFramebuffer = 0;
  // A copy of the part of the target a draw covers, for drivers that cannot read the target
  // while drawing into it.
  GLuint copyTexture = 0;
  int copyWidth = 0;
  int copyHeight = 0;

  // The texture format of a pixel format: the bytes as they are in the surface.
  void TextureFormat(ISurface::PIXEL_BITS bits, GLenum& internalFormat, GLenum& format) const;
  // A texture of `width` x `height` (no pixels yet), point-sampled and clamped at the edges;
  // 0 when the driver refuses.
  GLuint CreateTexture(ISurface::PIXEL_BITS bits, int width, int height);
  // A framebuffer drawing into `texture`; 0 when the driver cannot draw into it.
  GLuint CreateFramebuffer(GLuint texture);
  // Draws the rectangle [x0, x1) x [y0, y1) of the bound target with the bound program.
  void DrawRect(float x0, float y0, float x1, float y1);
  // Makes the copy texture at least `width` x `height`. False when it cannot.
  bool EnsureCopyTexture(int width, int height);
};

// The next power of two at or above `size` (at least 2).
int PowerOfTwoAtLeast(int size);

}  // namespace sorbeth::gl
