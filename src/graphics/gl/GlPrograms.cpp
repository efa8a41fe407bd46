/*
 * Builds the hardware renderer's shader programs from shared GLSL text. Build prepends a version
 * prelude, desktop 3.3 core or ES 2.0, to each stage, compiles both stages and links them. Layer
 * programs also get #define lines made from a CLayerProgramKey, so one fragment source yields
 * every rule, image, mask and transform variant. Init must run first, because Build reads api_ and
 * es_. Init builds the present program and the default layer program at once; Layer compiles other
 * variants on first use and caches them in layers_ under Pack(). Release deletes the programs or
 * just forgets them.
 */
#include "graphics/gl/GlPrograms.h"

#include <vector>

#include "base/Log.h"

namespace sorbeth::gl {

namespace {

// Desktop GL runs the formulas on integers; ES 2.0 has none worth the name, so there the same
// formulas run on floats, where ">> 8" and "/ 256" of the non-negative and negative integers
// involved (all below 2^24) are exactly floor(x / 256).
constexpr const char* kPreludeCore = R"(#version 330 core
#define INTEGER_MATH 1
#define INT int
#define IVEC2 ivec2
#define IVEC3 ivec3
#define IVEC4 ivec4
#define SHR8(x) ((x) >> 8)
#define DIV256(x) ((x) / 256)
#define TEXEL(s, size, p) texelFetch(s, p, 0)
#define VARYING_IN in
#define VARYING_OUT out
#define ATTRIBUTE in
#define SAMPLE texture
out vec4 outColor;
#define OUTPUT outColor
)";

// Under ES, INT is a float, so pixel coordinates stay whole numbers held in floats. TEXEL turns an
// integer texel index into a normalised coordinate at the texel's centre: with p = 3 and size 8 it
// samples at 3.5 / 8.
constexpr const char* kPreludeEs = R"(#version 100
precision highp float;
precision highp int;
#define INTEGER_MATH 0
#define INT float
#define IVEC2 vec2
#define IVEC3 vec3
#define IVEC4 vec4
#define SHR8(x) floor((x) / 256.0)
#define DIV256(x) floor((x) / 256.0)
#define TEXEL(s, size, p) texture2D(s, ((p) + 0.5) / (size))
#define VARYING_IN varying
#define VARYING_OUT varying
#define ATTRIBUTE attribute
#define SAMPLE texture2D
#define OUTPUT gl_FragColor
)";

// The vertex preludes leave out the fragment output.
constexpr const char* kVertexCore =
    "#version 330 core\n#define ATTRIBUTE in\n#define VARYING_OUT out\n";
constexpr const char* kVertexEs =
    "#version 100\n#define ATTRIBUTE attribute\n#define VARYING_OUT varying\n";

// Turns target pixels into clip space: 0 maps to -1 and uTargetSize maps to +1, so on a 640-wide
// target x = 320 lands at 0. y is not flipped, so target row 0 stays at the bottom of the
// framebuffer.
constexpr const char* kLayerVertex = R"(
ATTRIBUTE vec2 aPosition;  // target pixels
uniform vec2 uTargetSize;
void main() {
  gl_Position = vec4(aPosition / uTargetSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Target row 0 is texture row 0 and the bottom row of the render target's coordinates, so
// gl_FragCoord counts pixels from the top-left corner of the picture, as the surfaces do.
constexpr const char* kLayerFragment = R"(
uniform sampler2D uImage;
uniform sampler2D uMask;
uniform sampler2D uDestination;
uniform vec2 uImageSize;          // allocated texture sizes (texel addressing of ES)
uniform vec2 uMaskSize;
uniform vec2 uDestinationSize;
uniform vec2 uDestinationOffset;  // destination texel = target pixel - offset
uniform float uOpacity;           // 1..255
uniform vec3 uKey;                // colour key bytes B, G, R
uniform vec2 uSourceOffset;       // untransformed: image pixel = target pixel + offset
uniform vec2 uClip;               // transformed: the source rectangle's corner in the image
uniform vec4 uValidArea;          // its valid part: x0, y0, x1, y1
uniform vec2 uOrigin;             // the target pixel where uU.x and uV.x hold
#if TRANSFORMED && INTEGER_MATH
uniform ivec3 uU;  // 16.16 sample position: u = uU.x + x uU.y + y uU.z
uniform ivec3 uV;
uniform ivec4 uValidFixed;  // validX0 << 16, validY0 << 16, (validX1 << 16) - 1, ...
#elif TRANSFORMED
uniform vec3 uU;  // the same positions in pixels
uniform vec3 uV;
#endif

IVEC4 Bytes(vec4 t) {
  return IVEC4(floor(t * 255.0 + 0.5));
}

IVEC2 FragmentPixel() {
  return IVEC2(floor(gl_FragCoord.xy));
}

IVEC4 ImagePixel(IVEC2 p) {
  IVEC4 b = Bytes(TEXEL(uImage, uImageSize, p));
#if IMAGE_KIND == 2
  return IVEC4(0, 0, 0, b.r);  // coverage: black, with the coverage as alpha
#else
  return b;
#endif
}

INT ImageAlpha(IVEC4 s) {
#if IMAGE_KIND == 0
  return INT(255);
#else
  return s.a;
#endif
}

#if MASK_KIND != 0
INT MaskValue(IVEC2 p) {
  vec4 t = TEXEL(uMask, uMaskSize, p);
#if MASK_KIND == 1
  return INT(floor(t.r * 255.0 + 0.5));
#else
  return INT(floor(t.a * 255.0 + 0.5));
#endif
}
#endif

#if !TRANSFORMED
IVEC4 SourcePixel() {
  IVEC2 p = FragmentPixel() + IVEC2(uSourceOffset);
  IVEC4 s = ImagePixel(p);
#if MASK_KIND != 0
  s.a = SHR8(ImageAlpha(s) * (MaskValue(p) + INT(1)));
#endif
  return s;
}
#else
IVEC4 Bilinear(IVEC4 p00, IVEC4 p10, IVEC4 p01, IVEC4 p11, INT fx, INT fy) {
  INT w00 = SHR8((INT(255) - fx) * (INT(256) - fy)) + INT(1);
  INT w10 = SHR8(fx * (INT(256) - fy)) + INT(1);
  INT w01 = SHR8((INT(255) - fx) * (fy + INT(1))) + INT(1);
  INT w11 = SHR8(fx * (fy + INT(1))) + INT(1);
  return min(IVEC4(255), SHR8(p00 * w00 + p10 * w10 + p01 * w01 + p11 * w11));
}

IVEC4 SourcePixel() {
  IVEC2 xy = FragmentPixel() - IVEC2(uOrigin);
#if INTEGER_MATH
  int u = uU.x + xy.x * uU.y + xy.y * uU.z;
  int v = uV.x + xy.x * uV.y + xy.y * uV.z;
  if (u < uValidFixed.x || v < uValidFixed.y || u > uValidFixed.z || v > uValidFixed.w) discard;
  ivec2 cell = ivec2(u >> 16, v >> 16);
  int fx = (u >> 8) & 255;
  int fy = (v >> 8) & 255;
#else
  float u = uU.x + xy.x * uU.y + xy.y * uU.z;
  float v = uV.x + xy.x * uV.y + xy.y * uV.z;
  if (u < uValidArea.x || v < uValidArea.y || u >= uValidArea.z || v >= uValidArea.w) discard;
  vec2 cell = floor(vec2(u, v));
  float fx = floor((u - cell.x) * 256.0);
  float fy = floor((v - cell.y) * 256.0);
#endif
  // On the last row or column the nearest pixel is taken as it is.
  bool nearest = cell.x + INT(1) >= INT(uValidArea.z) || cell.y + INT(1) >= INT(uValidArea.w);
  IVEC2 p = cell + IVEC2(uClip);
  IVEC4 s = ImagePixel(p);
  if (!nearest) {
    s = Bilinear(s, ImagePixel(p + IVEC2(1, 0)), ImagePixel(p + IVEC2(0, 1)),
                 ImagePixel(p + IVEC2(1, 1)), fx, fy);
  }
#if MASK_KIND != 0
  INT m = MaskValue(p);
  if (!nearest) {
    m = Bilinear(IVEC4(m), IVEC4(MaskValue(p + IVEC2(1, 0))), IVEC4(MaskValue(p + IVEC2(0, 1))),
                 IVEC4(MaskValue(p + IVEC2(1, 1))), fx, fy).x;
  }
  s.a = min(INT(255), SHR8(ImageAlpha(s) * (m + INT(1))));
#endif
  return s;
}
#endif

void main() {
  IVEC4 s = SourcePixel();
#if RULE >= 1 && RULE <= 4
  if (s.a == INT(0)) discard;  // straight alpha: transparent pixels leave the target alone
#endif
#if RULE == 0
  if (all(equal(s.rgb, IVEC3(uKey)))) discard;
#endif
  IVEC3 c = s.rgb;
  IVEC3 d = IVEC3(0);
#if READS_DEST
  d = Bytes(TEXEL(uDestination, uDestinationSize,
                  FragmentPixel() - IVEC2(uDestinationOffset))).rgb;
#endif
  INT a = s.a;
  INT o = INT(uOpacity);
  IVEC3 full = IVEC3(255);
  IVEC3 r;
#if (RULE == 0 || RULE == 5) && PARTIAL
  r = d + SHR8(o * (c - d));
#elif RULE == 0 || RULE == 5
  r = c;
#elif RULE == 1 && PARTIAL
  r = d + SHR8(SHR8(o * (c - d)) * a);
#elif RULE == 1
  r = d + SHR8((c - d) * a);
#elif RULE == 2 && PARTIAL
  r = min(d + SHR8(SHR8(o * c) * a), full);
#elif RULE == 2
  r = min(d + DIV256(c * a), full);
#elif RULE == 3 && PARTIAL
  r = SHR8(d * (full - SHR8(SHR8(o * (full - c)) * a)));
#elif RULE == 3
  r = SHR8(d * (full - SHR8((full - c) * a)));
#elif RULE == 4 && PARTIAL
  IVEC3 t = SHR8(SHR8(o * c) * a);
  r = min(d + t - SHR8(t * d), full);
#elif RULE == 4
  IVEC3 t = DIV256(c * a);
  r = min(d + t - DIV256(t * d), full);
#elif RULE == 6 && PARTIAL
  r = min(d + SHR8(o * c), full);
#elif RULE == 6
  r = min(d + c, full);
#elif RULE == 7 && PARTIAL
  r = SHR8(d * (full - SHR8(o * (full - c))));
#elif RULE == 7
  r = SHR8(d * c);
#elif RULE == 8 && PARTIAL
  IVEC3 t = SHR8(o * c);
  r = min(d + t - SHR8(t * d), full);
#else
  r = min(d + c - DIV256(c * d), full);
#endif
  // The fourth byte is written only by the plain copy (the colour mask keeps it otherwise).
  OUTPUT = vec4(vec3(r), float(a)) / 255.0;
}
)";

// vTexCoord runs from 0 to 1 across the frame rectangle: with uFrameRect (80, 0, 640, 480),
// aPosition.x = 400 gives 0.5. The y of the clip position is negated because window pixels count
// downward, and texture row 0 is the picture's top row.
constexpr const char* kPresentVertex = R"(
ATTRIBUTE vec2 aPosition;  // window pixels, y down
uniform vec2 uTargetSize;
uniform vec4 uFrameRect;   // where the frame lands: x, y, width, height
VARYING_OUT vec2 vTexCoord;
void main() {
  vTexCoord = (aPosition - uFrameRect.xy) / uFrameRect.zw;
  vec2 ndc = aPosition / uTargetSize * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// The frame's bytes are B, G, R, unused; the window wants R, G, B.
constexpr const char* kPresentFragment = R"(
uniform sampler2D uFrame;
VARYING_IN vec2 vTexCoord;
void main() {
  vec4 t = SAMPLE(uFrame, vTexCoord);
  OUTPUT = vec4(t.b, t.g, t.r, 1.0);
}
)";

// Each bool field turns into 0 or 1, because std::to_string takes it as an int. The fragment
// source's #if tests read these six macros, so every field that changes the shader code must be
// listed here.
std::string Defines(const CLayerProgramKey& key) {
  auto define = [](const char* name, int value) {
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
  };
  return define("TRANSFORMED", key.transformed) + define("IMAGE_KIND", key.image) +
         define("MASK_KIND", key.mask) + define("RULE", key.rule) + define("PARTIAL", key.partial) +
         define("READS_DEST", key.ReadsDestination());
}

// A driver that has no log reports a length of 0 or 1 (just the terminating NUL), and an empty
// string is returned. Otherwise the buffer holds the NUL-terminated log, and the string stops at
// that NUL.
std::string InfoLog(const CGlApi& api, GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    api.GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    api.GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  if (length <= 1) return {};
  std::vector<char> text(static_cast<size_t>(length));
  if (program) {
    api.GetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    api.GetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

// Returns the shader name, or 0 after storing the driver's log in `error`. A failed shader is
// deleted here, so the caller only has to clean up what it already holds.
GLuint Compile(const CGlApi& api, GLenum kind, const std::string& source, std::string& error) {
  GLuint shader = api.CreateShader(kind);
  const char* text = source.c_str();
  api.ShaderSource(shader, 1, &text, nullptr);
  api.CompileShader(shader);
  GLint ok = GL_FALSE;
  api.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  error = InfoLog(api, shader, false);
  api.DeleteShader(shader);
  return 0;
}

}  // namespace

// Only the opaque normal copy and the colour key at full opacity produce r = c in the shader. With
// partial opacity both mix with d, so they read the destination too.
bool CLayerProgramKey::ReadsDestination() const {
  const bool copies = (rule == kRuleOpaque + kBlendNormal || rule == kRuleColorKey) && !partial;
  return !copies;
}

// The shader always outputs the source alpha in the fourth channel. Whether that reaches the
// target depends on the colour mask the caller sets from this answer.
bool CLayerProgramKey::WritesAlpha() const {
  return rule == kRuleOpaque + kBlendNormal && !partial;
}

// Bit layout: bit 0 transformed, bits 1-2 image kind, bits 3-4 mask kind, bits 5-8 rule, bit 9
// partial. For example, a transformed draw with kImageAlpha, no mask, rule 1 and partial packs to
// 1 + 2 + 32 + 512 = 547. Keys whose fields fit these widths get distinct numbers.
int CLayerProgramKey::Pack() const {
  return (transformed ? 1 : 0) | image << 1 | mask << 3 | rule << 5 | (partial ? 1 : 0) << 9;
}

// The vertex stage gets only the short prelude, and the fragment stage gets the full one with its
// output declaration.
GLuint CGlPrograms::Build(const std::string& vertex, const std::string& fragment,
                          std::string& error) {
  const CGlApi& api = *api_;
  GLuint vs = Compile(api, GL_VERTEX_SHADER, (es_ ? kVertexEs : kVertexCore) + vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(api, GL_FRAGMENT_SHADER, (es_ ? kPreludeEs : kPreludeCore) + fragment, error);
  if (!fs) {
    api.DeleteShader(vs);
    return 0;
  }
  GLuint program = api.CreateProgram();
  api.AttachShader(program, vs);
  api.AttachShader(program, fs);
  // Binding aPosition to location 0 before linking puts the position attribute in the same place
  // in every program. That way the one attribute pointer that CGlRenderer sets up on
  // kPositionAttribute serves every program.
  api.BindAttribLocation(program, kPositionAttribute, "aPosition");
  api.LinkProgram(program);
  // Shaders attached to a program are only flagged for deletion by GL, so deleting them here frees
  // them once the program itself is deleted.
  api.DeleteShader(vs);
  api.DeleteShader(fs);
  GLint ok = GL_FALSE;
  api.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  error = InfoLog(api, program, true);
  api.DeleteProgram(program);
  return 0;
}

// Returns true on failure, with the reason in `error`. Programs from an earlier Init are dropped
// from the bookkeeping without GL deletion, so the caller has to Release first while the old
// context is still current.
bool CGlPrograms::Init(const CGlApi& api, const CGlCaps& caps, std::string& error) {
  api_ = &api;
  es_ = caps.es;
  layers_.clear();
  present_ = CPresentProgram{};
  std::string reason;
  present_.program = Build(kPresentVertex, kPresentFragment, reason);
  if (!present_.program) {
    error = "the frame program does not compile: " + reason;
    return true;
  }
  // A name the linker removed gives -1, and GL ignores glUniform calls made with -1.
  present_.targetSize = api.GetUniformLocation(present_.program, "uTargetSize");
  present_.frameRect = api.GetUniformLocation(present_.program, "uFrameRect");
  present_.frame = api.GetUniformLocation(present_.program, "uFrame");
  // The layer program most frames need, so that a driver that cannot compile them is known now.
  if (!Layer(CLayerProgramKey{})) {
    error = "the layer program does not compile";
    return true;
  }
  return false;
}

// A cached entry whose program is 0 is a remembered failure. It returns null without compiling or
// logging again, which is what keeps the reason logged only once.
const CLayerProgram* CGlPrograms::Layer(const CLayerProgramKey& key) {
  auto found = layers_.find(key.Pack());
  if (found != layers_.end()) return found->second.program ? &found->second : nullptr;
  // The entry is inserted before the build, so a failed build stays recorded under its key.
  CLayerProgram& p = layers_[key.Pack()];
  std::string reason;
  p.program = Build(kLayerVertex, Defines(key) + kLayerFragment, reason);
  if (!p.program) {
    Log(1, "OpenGL: a layer program does not compile: %s", Utf8Text{reason});
    return nullptr;
  }
  const CGlApi& api = *api_;
  // Uniforms that a variant's #if branches leave out, such as uU in an untransformed program, or
  // that the compiler drops, get -1 and are then ignored when set.
  auto at = [&](const char* name) { return api.GetUniformLocation(p.program, name); };
  p.targetSize = at("uTargetSize");
  p.image = at("uImage");
  p.mask = at("uMask");
  p.destination = at("uDestination");
  p.imageSize = at("uImageSize");
  p.maskSize = at("uMaskSize");
  p.destinationSize = at("uDestinationSize");
  p.destinationOffset = at("uDestinationOffset");
  p.opacity = at("uOpacity");
  p.key = at("uKey");
  p.sourceOffset = at("uSourceOffset");
  p.clip = at("uClip");
  p.validArea = at("uValidArea");
  p.origin = at("uOrigin");
  p.u = at("uU");
  p.v = at("uV");
  p.validFixed = at("uValidFixed");
  return &p;
}

// After a lost context the GL objects are already gone with it, so only the handles are cleared.
// Without api_, Init never ran and there is nothing to delete.
void CGlPrograms::Release(bool contextLost) {
  if (!contextLost && api_) {
    if (present_.program) api_->DeleteProgram(present_.program);
    for (auto& [key, layer] : layers_)
      if (layer.program) api_->DeleteProgram(layer.program);
  }
  layers_.clear();
  present_ = CPresentProgram{};
}

}  // namespace sorbeth::gl
