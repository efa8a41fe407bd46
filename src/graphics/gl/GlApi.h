// The OpenGL entry points the hardware renderer calls, looked up through the context
// (IGlContext::GetProcAddress) rather than linked, and what the context can do. Private to the
// renderer's files: nothing outside graphics/gl/ includes it.
//
// The renderer runs on OpenGL 3.3 core and on OpenGL ES 2.0; the entry points below are those two
// share, plus the few of each that it uses when present.
#pragma once

#include <GL/glcorearb.h>

#include <string>

#include "platform/GlContext.h"

namespace sorbeth::gl {

// OpenGL ES 2.0 keeps 8-bit single-channel textures as luminance (the core profile dropped it).
constexpr GLenum kLuminance = 0x1909;

struct CGlApi {
  PFNGLGETSTRINGPROC GetString = nullptr;
  PFNGLGETSTRINGIPROC GetStringi = nullptr;  // 3.x only
  PFNGLGETINTEGERVPROC GetIntegerv = nullptr;
  PFNGLGETERRORPROC GetError = nullptr;
  PFNGLENABLEPROC Enable = nullptr;
  PFNGLDISABLEPROC Disable = nullptr;
  PFNGLVIEWPORTPROC Viewport = nullptr;
  PFNGLCLEARCOLORPROC ClearColor = nullptr;
  PFNGLCLEARPROC Clear = nullptr;
  PFNGLCOLORMASKPROC ColorMask = nullptr;
  PFNGLPIXELSTOREIPROC PixelStorei = nullptr;
  PFNGLREADPIXELSPROC ReadPixels = nullptr;
  PFNGLFINISHPROC Finish = nullptr;

  PFNGLGENTEXTURESPROC GenTextures = nullptr;
  PFNGLDELETETEXTURESPROC DeleteTextures = nullptr;
  PFNGLBINDTEXTUREPROC BindTexture = nullptr;
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  PFNGLTEXIMAGE2DPROC TexImage2D = nullptr;
  PFNGLTEXSUBIMAGE2DPROC TexSubImage2D = nullptr;
  PFNGLTEXPARAMETERIPROC TexParameteri = nullptr;
  PFNGLCOPYTEXSUBIMAGE2DPROC CopyTexSubImage2D = nullptr;

  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;

  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLUNIFORM1IPROC Uniform1i = nullptr;
  PFNGLUNIFORM3IPROC Uniform3i = nullptr;
  PFNGLUNIFORM4IPROC Uniform4i = nullptr;
  PFNGLUNIFORM1FPROC Uniform1f = nullptr;
  PFNGLUNIFORM2FPROC Uniform2f = nullptr;
  PFNGLUNIFORM3FPROC Uniform3f = nullptr;
  PFNGLUNIFORM4FPROC Uniform4f = nullptr;
  PFNGLGETSHADERPRECISIONFORMATPROC GetShaderPrecisionFormat = nullptr;  // ES (and 4.1)

  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
  PFNGLDRAWARRAYSPROC DrawArrays = nullptr;
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays = nullptr;  // 3.x only
  PFNGLBINDVERTEXARRAYPROC BindVertexArray = nullptr;
  PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays = nullptr;

  // Optional: reading the render target while drawing into it (4.5, ARB or NV texture barrier).
  PFNGLTEXTUREBARRIERPROC TextureBarrier = nullptr;
  // Optional: the reset status of a robust context (4.5, ARB, KHR or EXT robustness).
  PFNGLGETGRAPHICSRESETSTATUSPROC GetGraphicsResetStatus = nullptr;
};

// What the context offers the renderer.
struct CGlCaps {
  bool es = false;           // OpenGL ES 2.0 programs, luminance for 8-bit textures
  int major = 0, minor = 0;  // the version the context reports
  int maxTextureSize = 0;
  bool textureBarrier = false;
  bool resetStatus = false;  // a robust context whose reset status can be asked
  std::string version;       // GL_VERSION and GL_RENDERER, for the log
  std::string renderer;      // GL_RENDERER
  // The driver rasterises on the processor (Mesa's llvmpipe or softpipe, SwiftShader).
  bool softwareRasteriser = false;
};

// Looks every entry point up and checks the version (3.3 core or ES 2.0 with high-precision
// fragment shaders). True on failure, with what is missing in `error`.
bool LoadGlApi(IGlContext& context, CGlApi& api, CGlCaps& caps, std::string& error);

}  // namespace sorbeth::gl
