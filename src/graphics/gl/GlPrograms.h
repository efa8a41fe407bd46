// The shader programs of the hardware renderer: one layer program for each way of drawing a layer
// that occurs (compiled when first needed), and the program that shows the finished frame.
//
// The layer programs compute the software renderer's results in the fragment shader: the same
// integer blend formulas (BlendRules.h), the same 16.16 sampling positions and bilinear weights
// (Resample.h), the colour key and the mask, reading the destination pixel from the render target
// itself. Textures hold the surfaces' bytes as they are (B, G, R, A in the texture's r, g, b, a),
// so that the rules see the bytes the software renderer sees; only the final frame is swapped to
// the window's R, G, B.
#pragma once

#include <map>
#include <string>

#include "graphics/BlendKernels.h"
#include "graphics/gl/GlApi.h"

namespace sorbeth::gl {

// The blend rule of a draw (BlendKernels.h): the colour key, the straight-alpha rules and the
// opaque rules of the four operations.
constexpr int kRuleColorKey = 0;
constexpr int kRuleAlpha = 1;   // + blend operation (kBlendNormal ... kBlendScreen)
constexpr int kRuleOpaque = 5;  // + blend operation
enum ImageKind : int { kImageOpaque = 0, kImageAlpha = 1, kImageCoverage = 2 };
enum MaskKind : int { kMaskNone = 0, kMaskCoverage = 1, kMaskAlphaByte = 2 };

struct CLayerProgramKey {
  bool transformed = false;
  int image = kImageOpaque;
  int mask = kMaskNone;
  int rule = kRuleOpaque;
  bool partial = false;  // opacity below 255

  // Whether the rule reads the destination pixel (all but the plain copies).
  bool ReadsDestination() const;
  // Whether the draw writes the destination's fourth byte (only the plain copy of an opaque
  // source does; every other rule keeps it).
  bool WritesAlpha() const;
  int Pack() const;
};

struct CLayerProgram {
  GLuint program = 0;
  GLint targetSize = -1;
  GLint image = -1, mask = -1, destination = -1;
  GLint imageSize = -1, maskSize = -1, destinationSize = -1, destinationOffset = -1;
  GLint opacity = -1, key = -1;
  GLint sourceOffset = -1;  // untransformed draws
  GLint clip = -1, validArea = -1, origin = -1, u = -1, v = -1, validFixed = -1;  // transformed
};

struct CPresentProgram {
  GLuint program = 0;
  GLint targetSize = -1, frameRect = -1, frame = -1;
};

// The vertex attribute every program reads: a position in target pixels.
constexpr GLuint kPositionAttribute = 0;

class CGlPrograms {
 public:
  // Compiles the present program. True on failure (`error` says why).
  bool Init(const CGlApi& api, const CGlCaps& caps, std::string& error);
  // The layer program of `key`, compiled on first use; null when it does not compile (the reason
  // is logged once).
  const CLayerProgram* Layer(const CLayerProgramKey& key);
  const CPresentProgram& Present() const { return present_; }
  // Deletes the programs (the context is current), or forgets them (`contextLost`).
  void Release(bool contextLost);

 private:
  GLuint Build(const std::string& vertex, const std::string& fragment, std::string& error);

  const CGlApi* api_ = nullptr;
  bool es_ = false;
  CPresentProgram present_;
  std::map<int, CLayerProgram> layers_;
};

}  // namespace sorbeth::gl
