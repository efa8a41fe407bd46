/*
 * Implements the shared device operations: texture and framebuffer creation with driver refusals
 * reported as 0, drawing a rectangle through the single vertex buffer, a copy texture that only
 * grows, and a power-of-two helper.
 */
#include "graphics/gl/GlDevice.h"

#include <algorithm>

namespace sorbeth::gl {

void CGlDevice::TextureFormat(ISurface::PIXEL_BITS bits, GLenum& internalFormat,
                              GLenum& format) const {
  if (bits == ISurface::PIXEL_A8) {
    // ES 2.0 requires the internal format to equal the format, so luminance serves for both.
    internalFormat = caps.es ? kLuminance : GL_R8;
    format = caps.es ? kLuminance : GL_RED;
  } else {
    internalFormat = caps.es ? GL_RGBA : GL_RGBA8;
    // Surface bytes upload unchanged, so the texture's red channel holds the surface's first byte.
    format = GL_RGBA;
  }
}

GLuint CGlDevice::CreateTexture(ISurface::PIXEL_BITS bits, int width, int height) {
  GLenum internalFormat = 0, format = 0;
  TextureFormat(bits, internalFormat, format);
  // Drains up to eight earlier errors so the check after TexImage2D sees only this call's error.
  for (int i = 0; i < 8 && api.GetError() != GL_NO_ERROR; ++i) {
  }
  GLuint texture = 0;
  api.GenTextures(1, &texture);
  api.BindTexture(GL_TEXTURE_2D, texture);
  api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  api.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A null data pointer allocates storage without uploading pixels; the texture stays bound on
  // success.
  api.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format,
                 GL_UNSIGNED_BYTE, nullptr);
  if (api.GetError() != GL_NO_ERROR) {  // out of memory, or a size the driver refuses
    api.DeleteTextures(1, &texture);
    return 0;
  }
  return texture;
}

GLuint CGlDevice::CreateFramebuffer(GLuint texture) {
  GLuint framebuffer = 0;
  api.GenFramebuffers(1, &framebuffer);
  api.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  api.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  // On success the framebuffer stays bound; on failure the default framebuffer is bound again.
  if (api.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    api.BindFramebuffer(GL_FRAMEBUFFER, 0);
    api.DeleteFramebuffers(1, &framebuffer);
    return 0;
  }
  return framebuffer;
}

void CGlDevice::DrawRect(float x0, float y0, float x1, float y1) {
  // Strip order (x0,y0), (x1,y0), (x0,y1), (x1,y1) forms two triangles; vertexBuffer must hold at
  // least these 32 bytes.
  const float corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
  api.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  api.BufferSubData(GL_ARRAY_BUFFER, 0, sizeof(corners), corners);
  api.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

bool CGlDevice::EnsureCopyTexture(int width, int height) {
  if (copyTexture && copyWidth >= width && copyHeight >= height) return true;
  if (copyTexture) api.DeleteTextures(1, &copyTexture);
  // The size only grows: 100x50 asked for 80x70 becomes 100x70, so later smaller covers reuse the
  // texture.
  copyWidth = std::max(width, copyWidth);
  copyHeight = std::max(height, copyHeight);
  copyTexture = CreateTexture(ISurface::PIXEL_A8R8G8B8, copyWidth, copyHeight);
  if (!copyTexture) copyWidth = copyHeight = 0;
  return copyTexture != 0;
}

int PowerOfTwoAtLeast(int size) {
  int p = 2;
  while (p < size && p < (1 << 30)) p <<= 1;
  return p;
}

}  // namespace sorbeth::gl
