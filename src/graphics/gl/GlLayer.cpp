/*
 * Draws one layer into the hardware renderer's target. Draw resolves the source and binds the
 * target; if only a foreign target is available, the software painter draws into it. Otherwise
 * Draw clips the layer to a cover rectangle. DrawOnDevice chooses a shader by image, mask, blend
 * rule and opacity and sets its uniforms. Whenever it returns true instead of drawing,
 * DrawInSoftware reads the cover back, paints it with the software painter and uploads the result.
 */
#include "graphics/gl/GlLayer.h"

#include <algorithm>

#include "graphics/BlendKernels.h"
#include "graphics/gl/GlDevice.h"
#include "graphics/gl/GlSurface.h"

namespace sorbeth {

using namespace gl;

namespace {

// 16.16 positions within this bound keep every sum of the shader's integer mapping in 32 bits.
constexpr int64_t kMaxFixedPosition = int64_t{1} << 30;

// The surface's texture when it is one of this renderer's; `why` says what else.
unsigned DeviceTexture(const ISurface* surface, std::string& why) {
  auto* gl = dynamic_cast<const CGlSurface*>(surface);
  if (!gl) {
    why = "a surface of another renderer";
    return 0;
  }
  // The texture is a cache of the surface's pixels; making it does not change the picture.
  const unsigned texture = const_cast<CGlSurface*>(gl)->Texture();
  if (!texture) {
    why = "a surface of " + std::to_string(gl->GetWidth()) + "x" + std::to_string(gl->GetHeight()) +
          (gl->ExceedsTextureLimit() ? " (above the texture limit)" : " without a texture");
  }
  return texture;
}

float F(int64_t value) {
  return static_cast<float>(value);
}

}  // namespace

void CGlLayer::Draw(const CLayerDrawInfo& info) {
  CLayerSource source;
  // A true result means there is nothing to draw.
  if (ResolveLayerSource(info, source)) return;
  CGlTarget target;
  ISurface* foreign = nullptr;
  if (!renderer_->BindTarget(target, foreign)) {
    if (foreign) {
      foreign->Lock();
      painter_.Draw(*foreign, info);
      foreign->Unlock();
    }
    return;
  }
  // Like the software renderer, layers draw only into 32-bit targets.
  if (target.surface && target.surface->GetBytesPerPixel() != 4) return;
  CCover cover;
  if (!Cover(source, target, cover)) return;
  // DrawOnDevice returns true when it did not draw, and the software path then does the same draw.
  if (DrawOnDevice(source, target, cover)) DrawInSoftware(info, source, target, cover);
  if (target.surface) target.surface->MarkDrawn();
}

bool CGlLayer::Cover(const CLayerSource& source, const CGlTarget& target, CCover& out) {
  int64_t x0, y0, x1, y1;
  // A whole-pixel move needs no resampling and uses the valid rectangle shifted by the integer
  // translation.
  out.transformed = !IsWholePixelMove(source.world);
  if (!out.transformed) {
    const auto tx = static_cast<int64_t>(source.world.tx);
    const auto ty = static_cast<int64_t>(source.world.ty);
    // With tx 10 and valid x 0..100 the span is 10..110; on a 64-wide target the clamp below makes
    // it 10..64.
    x0 = tx + source.validX0, x1 = tx + source.validX1;
    y0 = ty + source.validY0, y1 = ty + source.validY1;
  } else {
    CLayerGeometry& g = out.geometry;
    // The integer part of the shift is kept apart, and the geometry's bounds are moved by it
    // afterwards.
    SplitWholePixelShift(source.world, g.local, g.shiftX, g.shiftY);
    if (BuildLayerGeometry(source, g)) return false;
    x0 = g.x0 + g.shiftX, x1 = g.x1 + g.shiftX;
    y0 = g.y0 + g.shiftY, y1 = g.y1 + g.shiftY;
  }
  // Bounds stay 64-bit until clamped to the target, whose int size guarantees the casts fit.
  x0 = std::max<int64_t>(x0, 0), y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, target.width), y1 = std::min<int64_t>(y1, target.height);
  if (x0 >= x1 || y0 >= y1) return false;
  out.x0 = static_cast<int>(x0), out.y0 = static_cast<int>(y0);
  out.x1 = static_cast<int>(x1), out.y1 = static_cast<int>(y1);
  return true;
}

bool CGlLayer::DrawOnDevice(const CLayerSource& source, const CGlTarget& target,
                            const CCover& cover) {
  std::string why;
  const unsigned image = DeviceTexture(source.image, why);
  const unsigned mask = source.mask ? DeviceTexture(source.mask, why) : 0;
  // why holds the message from the last failed lookup.
  if (!image || (source.mask && !mask)) {
    renderer_->NoteSoftwareDraw(why);
    return true;
  }
  // Sampling a texture while rendering into it gives undefined results on the device.
  if (image == target.texture || mask == target.texture) {
    renderer_->NoteSoftwareDraw("a render target drawn onto itself");
    return true;
  }

  CLayerProgramKey key;
  key.transformed = cover.transformed;
  key.image = source.bits == ISurface::PIXEL_X8R8G8B8   ? kImageOpaque
              : source.bits == ISurface::PIXEL_A8R8G8B8 ? kImageAlpha
                                                        : kImageCoverage;
  key.mask = !source.mask                                        ? kMaskNone
             : source.mask->GetPixelBits() == ISurface::PIXEL_A8 ? kMaskCoverage
                                                                 : kMaskAlphaByte;
  // A colour key has a single rule; the other rule bases are offset by the blend operation of the
  // mode.
  key.rule = source.mode == kLayerColorKey
                 ? kRuleColorKey
                 : (source.alphaRules ? kRuleAlpha : kRuleOpaque) + BlendOperationOf(source.mode);
  key.partial = source.opacity < 255;

  // The 16.16 sample position at the cover's top-left pixel; the shader steps from there.
  int64_t u = 0, v = 0;
  const CLayerGeometry& g = cover.geometry;
  if (cover.transformed) {
    // bx and by are the cover's corner in the unshifted geometry, where u0 and v0 and the
    // per-pixel steps apply.
    const int64_t bx = cover.x0 - g.shiftX, by = cover.y0 - g.shiftY;
    u = g.u0 + bx * g.du + by * g.duRow;
    v = g.v0 + bx * g.dv + by * g.dvRow;
    // w and h are index steps to the last pixel: a cover 10 wide gives w 9.
    const int64_t w = cover.x1 - cover.x0 - 1, h = cover.y1 - cover.y0 - 1;
    // The mapping is affine, so the extreme sample positions lie at the four corner pixels;
    // checking those bounds every pixel.
    for (const int64_t corner : {u, u + w * g.du, u + h * g.duRow, u + w * g.du + h * g.duRow, v,
                                 v + w * g.dv, v + h * g.dvRow, v + w * g.dv + h * g.dvRow}) {
      if (corner <= -kMaxFixedPosition || corner >= kMaxFixedPosition) {
        renderer_->NoteSoftwareDraw("a layer shrunk or sampled beyond 16.16 positions");
        return true;
      }
    }
  }

  CGlDevice& device = renderer_->Device();
  const CLayerProgram* program = device.programs.Layer(key);
  if (!program) {
    renderer_->NoteSoftwareDraw("a layer whose program does not compile");
    return true;
  }
  const CGlApi& api = device.api;
  const int coverWidth = cover.x1 - cover.x0, coverHeight = cover.y1 - cover.y0;
  unsigned destination = 0;
  int destinationX = 0, destinationY = 0, destinationWidth = 0, destinationHeight = 0;
  if (key.ReadsDestination()) {
    // The barrier path reads the target itself and uses the option only where the driver supports
    // it.
    if (device.caps.textureBarrier && renderer_->Options().textureBarrier) {
      // The target is read where it is drawn: each fragment reads only its own pixel, and the
      // barrier makes the earlier draws visible.
      api.TextureBarrier();
      destination = target.texture;
      destinationWidth = target.textureWidth, destinationHeight = target.textureHeight;
    } else {
      // A failed copy texture sends the draw to the software path.
      if (!device.EnsureCopyTexture(coverWidth, coverHeight)) return true;
      api.ActiveTexture(GL_TEXTURE2);
      api.BindTexture(GL_TEXTURE_2D, device.copyTexture);
      // Copies the cover from the currently bound target to (0,0) of the copy texture.
      api.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, cover.x0, cover.y0, coverWidth, coverHeight);
      destination = device.copyTexture;
      // The offset lets the shader subtract the cover origin when it reads the copy.
      destinationX = cover.x0, destinationY = cover.y0;
      destinationWidth = device.copyWidth, destinationHeight = device.copyHeight;
    }
  }

  api.UseProgram(program->program);
  api.Uniform2f(program->targetSize, F(target.width), F(target.height));
  // Unit 0 is the image, 1 the mask and 2 the destination; a zero name unbinds a unit the key does
  // not read.
  const unsigned textures[3] = {image, mask, destination};
  for (GLint unit = 0; unit < 3; ++unit) {
    api.ActiveTexture(GL_TEXTURE0 + unit);
    api.BindTexture(GL_TEXTURE_2D, textures[unit]);
  }
  api.Uniform1i(program->image, 0);
  api.Uniform1i(program->mask, 1);
  api.Uniform1i(program->destination, 2);
  api.Uniform2f(program->imageSize, F(source.image->GetTextureWidth()),
                F(source.image->GetTextureHeight()));
  if (source.mask) {
    api.Uniform2f(program->maskSize, F(source.mask->GetTextureWidth()),
                  F(source.mask->GetTextureHeight()));
  }
  api.Uniform2f(program->destinationSize, F(destinationWidth), F(destinationHeight));
  api.Uniform2f(program->destinationOffset, F(destinationX), F(destinationY));
  api.Uniform1f(program->opacity, F(source.opacity));
  // The key's low three bytes, in the order the texture channels hold them.
  api.Uniform3f(program->key, F(source.key & 0xFF), F((source.key >> 8) & 0xFF),
                F((source.key >> 16) & 0xFF));
  if (!cover.transformed) {
    // For a whole-pixel move the shader adds this offset to a target pixel to find the source
    // pixel.
    api.Uniform2f(program->sourceOffset, F(source.clipX - static_cast<int64_t>(source.world.tx)),
                  F(source.clipY - static_cast<int64_t>(source.world.ty)));
  } else {
    api.Uniform2f(program->clip, F(source.clipX), F(source.clipY));
    api.Uniform4f(program->validArea, F(source.validX0), F(source.validY0), F(source.validX1),
                  F(source.validY1));
    api.Uniform2f(program->origin, F(cover.x0), F(cover.y0));
    // ES programs take positions and steps in pixels as floats; core programs take the raw 16.16
    // integers.
    if (device.caps.es) {
      constexpr float kUnit = 1.0f / 65536.0f;
      api.Uniform3f(program->u, static_cast<float>(static_cast<double>(u) * kUnit),
                    static_cast<float>(static_cast<double>(g.du) * kUnit),
                    static_cast<float>(static_cast<double>(g.duRow) * kUnit));
      api.Uniform3f(program->v, static_cast<float>(static_cast<double>(v) * kUnit),
                    static_cast<float>(static_cast<double>(g.dv) * kUnit),
                    static_cast<float>(static_cast<double>(g.dvRow) * kUnit));
    } else {
      api.Uniform3i(program->u, static_cast<GLint>(u), static_cast<GLint>(g.du),
                    static_cast<GLint>(g.duRow));
      api.Uniform3i(program->v, static_cast<GLint>(v), static_cast<GLint>(g.dv),
                    static_cast<GLint>(g.dvRow));
      // Maximum edges are inclusive in 16.16: validX1 100 gives 6553599, the last position inside
      // column 99.
      api.Uniform4i(program->validFixed, source.validX0 * 65536, source.validY0 * 65536,
                    source.validX1 * 65536 - 1, source.validY1 * 65536 - 1);
    }
  }
  // Alpha is written only for rules whose key writes it; the other rules leave the target's alpha
  // bytes unchanged.
  const GLboolean alpha = key.WritesAlpha() ? GL_TRUE : GL_FALSE;
  api.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha);
  device.DrawRect(F(cover.x0), F(cover.y0), F(cover.x1), F(cover.y1));
  return false;
}

void CGlLayer::DrawInSoftware(const CLayerDrawInfo& info, const CLayerSource& source,
                              const CGlTarget& target, const CCover& cover) {
  const int width = cover.x1 - cover.x0, height = cover.y1 - cover.y0;
  // region_ is reused across draws and reallocated by each Init; a cover above the byte limit is
  // not drawn.
  if (region_.Init(width, height, ISurface::PIXEL_A8R8G8B8, 0)) return;
  renderer_->ReadPixels(target.framebuffer, cover.x0, cover.y0, width, height, false,
                        region_.GetLine(0), region_.GetPitch());
  // Images drawn into on the device bring their memory copies up to date.
  for (const ISurface* surface : {source.image, source.mask}) {
    if (auto* gl = dynamic_cast<const CGlSurface*>(surface)) gl->SyncPixels();
  }
  // The same draw, moved by whole pixels into the region: the painter gives the same bytes.
  CLayerDrawInfo moved = info;
  // Moving the translation by the cover origin maps target pixel (x0, y0) to region pixel (0, 0).
  moved.world.tx -= static_cast<float>(cover.x0);
  moved.world.ty -= static_cast<float>(cover.y0);
  painter_.Draw(region_, moved);
  const CGlApi& api = renderer_->Device().api;
  api.ActiveTexture(GL_TEXTURE0);
  api.BindTexture(GL_TEXTURE_2D, target.texture);
  // The painted region goes back into the target texture through unit 0, at the position it was
  // read from.
  api.TexSubImage2D(GL_TEXTURE_2D, 0, cover.x0, cover.y0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    region_.GetLine(0));
}

}  // namespace sorbeth
