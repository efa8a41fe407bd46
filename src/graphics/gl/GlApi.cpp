/*
 * Fills the OpenGL entry-point table and the capability record from the context. LoadGlApi first
 * looks up every required entry point and collects all absent names into a single error. Only then
 * does it query the version string, the renderer string, shader precision and texture size. After
 * that it looks up the optional texture barrier and reset status, under the names the version or
 * extensions allow. HasExtension and ParseVersion switch between the core-profile and ES forms of
 * those queries.
 */
#include "graphics/gl/GlApi.h"

#include <cstdio>
#include <cstring>

namespace sorbeth::gl {

namespace {

template <class F>
bool Load(IGlContext& context, F& entry, const char* name, std::string& missing) {
  entry = reinterpret_cast<F>(context.GetProcAddress(name));
  if (entry) return false;
  // Names collect as "a, b, c". The return value goes unused, because LoadGlApi checks `missing`
  // once after every lookup.
  missing += missing.empty() ? name : std::string(", ") + name;
  return true;
}

// The first of `names` the context has (optional entry points under their several names).
template <class F>
void LoadAny(IGlContext& context, F& entry, std::initializer_list<const char*> names) {
  // Tries the names in order and stops at the first address; if none is found, entry ends up null.
  for (const char* name : names) {
    entry = reinterpret_cast<F>(context.GetProcAddress(name));
    if (entry) return;
  }
}

bool HasExtension(const CGlApi& api, const CGlCaps& caps, const char* name) {
  // Core contexts list extensions one at a time through glGetStringi, because
  // glGetString(GL_EXTENSIONS) is not accepted there. ES 2.0 has no glGetStringi, so it uses the
  // single space-separated string below.
  if (!caps.es && api.GetStringi) {
    GLint count = 0;
    api.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
      const auto* extension = reinterpret_cast<const char*>(api.GetStringi(GL_EXTENSIONS, i));
      if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
  }
  const auto* all = reinterpret_cast<const char*>(api.GetString(GL_EXTENSIONS));
  if (!all) return false;
  const size_t length = std::strlen(name);
  // Searching again from at + 1 finds later occurrences after a hit that was only part of a longer
  // name.
  for (const char* at = std::strstr(all, name); at; at = std::strstr(at + 1, name)) {
    // A hit counts only as a whole word: in "GL_KHR_robustnessX GL_KHR_robustness", the first hit
    // fails because 'X' follows it, and the second succeeds.
    const bool starts = at == all || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// "OpenGL ES 3.2 Mesa ..." or "4.5 (Core Profile) Mesa ..." -> major, minor.
void ParseVersion(const char* text, bool es, int& major, int& minor) {
  major = minor = 0;
  if (!text) return;
  if (es) {
    const char* at = std::strstr(text, "OpenGL ES");
    if (!at) return;
    // Skips the 9 characters of "OpenGL ES", then any non-digits up to the version number.
    text = at + 9;
    while (*text && (*text < '0' || *text > '9')) ++text;
  }
  // Fields sscanf cannot read stay 0, which then fails the version check in LoadGlApi.
  std::sscanf(text, "%d.%d", &major, &minor);
}

}  // namespace

bool LoadGlApi(IGlContext& context, CGlApi& api, CGlCaps& caps, std::string& error) {
  // Both outputs are reset first, so nothing from an earlier call survives a failed one.
  api = CGlApi{};
  caps = CGlCaps{};
  // Any profile other than kEs20 takes the desktop core path.
  caps.es = context.Profile() == GlProfile::kEs20;
  std::string missing;
  Load(context, api.GetString, "glGetString", missing);
  Load(context, api.GetIntegerv, "glGetIntegerv", missing);
  Load(context, api.GetError, "glGetError", missing);
  Load(context, api.Enable, "glEnable", missing);
  Load(context, api.Disable, "glDisable", missing);
  Load(context, api.Viewport, "glViewport", missing);
  Load(context, api.ClearColor, "glClearColor", missing);
  Load(context, api.Clear, "glClear", missing);
  Load(context, api.ColorMask, "glColorMask", missing);
  Load(context, api.PixelStorei, "glPixelStorei", missing);
  Load(context, api.ReadPixels, "glReadPixels", missing);
  Load(context, api.Finish, "glFinish", missing);
  Load(context, api.GenTextures, "glGenTextures", missing);
  Load(context, api.DeleteTextures, "glDeleteTextures", missing);
  Load(context, api.BindTexture, "glBindTexture", missing);
  Load(context, api.ActiveTexture, "glActiveTexture", missing);
  Load(context, api.TexImage2D, "glTexImage2D", missing);
  Load(context, api.TexSubImage2D, "glTexSubImage2D", missing);
  Load(context, api.TexParameteri, "glTexParameteri", missing);
  Load(context, api.CopyTexSubImage2D, "glCopyTexSubImage2D", missing);
  Load(context, api.GenFramebuffers, "glGenFramebuffers", missing);
  Load(context, api.DeleteFramebuffers, "glDeleteFramebuffers", missing);
  Load(context, api.BindFramebuffer, "glBindFramebuffer", missing);
  Load(context, api.FramebufferTexture2D, "glFramebufferTexture2D", missing);
  Load(context, api.CheckFramebufferStatus, "glCheckFramebufferStatus", missing);
  Load(context, api.CreateShader, "glCreateShader", missing);
  Load(context, api.ShaderSource, "glShaderSource", missing);
  Load(context, api.CompileShader, "glCompileShader", missing);
  Load(context, api.GetShaderiv, "glGetShaderiv", missing);
  Load(context, api.GetShaderInfoLog, "glGetShaderInfoLog", missing);
  Load(context, api.DeleteShader, "glDeleteShader", missing);
  Load(context, api.CreateProgram, "glCreateProgram", missing);
  Load(context, api.AttachShader, "glAttachShader", missing);
  Load(context, api.BindAttribLocation, "glBindAttribLocation", missing);
  Load(context, api.LinkProgram, "glLinkProgram", missing);
  Load(context, api.GetProgramiv, "glGetProgramiv", missing);
  Load(context, api.GetProgramInfoLog, "glGetProgramInfoLog", missing);
  Load(context, api.DeleteProgram, "glDeleteProgram", missing);
  Load(context, api.UseProgram, "glUseProgram", missing);
  Load(context, api.GetUniformLocation, "glGetUniformLocation", missing);
  Load(context, api.Uniform1i, "glUniform1i", missing);
  Load(context, api.Uniform3i, "glUniform3i", missing);
  Load(context, api.Uniform4i, "glUniform4i", missing);
  Load(context, api.Uniform1f, "glUniform1f", missing);
  Load(context, api.Uniform2f, "glUniform2f", missing);
  Load(context, api.Uniform3f, "glUniform3f", missing);
  Load(context, api.Uniform4f, "glUniform4f", missing);
  Load(context, api.GenBuffers, "glGenBuffers", missing);
  Load(context, api.DeleteBuffers, "glDeleteBuffers", missing);
  Load(context, api.BindBuffer, "glBindBuffer", missing);
  Load(context, api.BufferData, "glBufferData", missing);
  Load(context, api.BufferSubData, "glBufferSubData", missing);
  Load(context, api.VertexAttribPointer, "glVertexAttribPointer", missing);
  Load(context, api.EnableVertexAttribArray, "glEnableVertexAttribArray", missing);
  Load(context, api.DrawArrays, "glDrawArrays", missing);
  // The profile-specific entry points: the precision query on ES, and the indexed extension query
  // and vertex arrays on the core profile.
  if (caps.es) {
    Load(context, api.GetShaderPrecisionFormat, "glGetShaderPrecisionFormat", missing);
  } else {
    Load(context, api.GetStringi, "glGetStringi", missing);
    Load(context, api.GenVertexArrays, "glGenVertexArrays", missing);
    Load(context, api.BindVertexArray, "glBindVertexArray", missing);
    Load(context, api.DeleteVertexArrays, "glDeleteVertexArrays", missing);
  }
  if (!missing.empty()) {
    error = "OpenGL entry points missing: " + missing;
    return true;
  }

  // GetString is called only once every required entry point has been found.
  const auto* version = reinterpret_cast<const char*>(api.GetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(api.GetString(GL_RENDERER));
  caps.renderer = renderer ? renderer : "?";
  caps.version = std::string(version ? version : "?") + ", " + caps.renderer;
  // These are case-sensitive substring tests on GL_RENDERER; a match with any one name sets the
  // flag.
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"}) {
    if (caps.renderer.find(name) != std::string::npos) caps.softwareRasteriser = true;
  }
  ParseVersion(version, caps.es, caps.major, caps.minor);
  // ES needs major version 2 or higher, and the desktop path needs 3.3: "3.2" fails, while "3.3"
  // and "4.0" pass.
  if (caps.es ? caps.major < 2 : (caps.major < 3 || (caps.major == 3 && caps.minor < 3))) {
    error = std::string("OpenGL ") + (caps.es ? "ES 2.0" : "3.3") + " needed, the driver has " +
            caps.version;
    return true;
  }
  if (caps.es) {
    // The blend rules are integer formulas of up to 24 bits, computed in floats: they need the
    // full single precision in fragment shaders.
    GLint range[2] = {0, 0}, precision = 0;
    api.GetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    // Precision is given in bits; 23 is the mantissa of an IEEE single float, and a driver without
    // highp in fragment shaders reports 0.
    if (precision < 23) {
      error = "OpenGL ES without high-precision fragment shaders (" + caps.version + ")";
      return true;
    }
  }
  // Read only after the version and precision checks have passed.
  api.GetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);

  // Version 4.5 or newer on the core profile, where the texture barrier and the reset status are
  // core entry points without a suffix.
  const bool core45 = !caps.es && (caps.major > 4 || (caps.major == 4 && caps.minor >= 5));
  if (!caps.es) {
    if (core45 || HasExtension(api, caps, "GL_ARB_texture_barrier")) {
      LoadAny(context, api.TextureBarrier, {"glTextureBarrier"});
    }
    // The NV extension exports the same call under the NV suffix and is tried only when the first
    // lookup found nothing.
    if (!api.TextureBarrier && HasExtension(api, caps, "GL_NV_texture_barrier")) {
      LoadAny(context, api.TextureBarrier, {"glTextureBarrierNV"});
    }
  }
  // On ES neither branch runs, so the flag stays false.
  caps.textureBarrier = api.TextureBarrier != nullptr;
  // GLX hands out an address for any name, so an entry point counts only with its version or
  // extension.
  if (context.IsRobust()) {
    // The extension decides the suffix: desktop KHR robustness uses the plain name, ES KHR the KHR
    // suffix, and ARB and EXT their own.
    if (core45 || (!caps.es && HasExtension(api, caps, "GL_KHR_robustness"))) {
      LoadAny(context, api.GetGraphicsResetStatus, {"glGetGraphicsResetStatus"});
    } else if (caps.es && HasExtension(api, caps, "GL_KHR_robustness")) {
      LoadAny(context, api.GetGraphicsResetStatus, {"glGetGraphicsResetStatusKHR"});
    } else if (HasExtension(api, caps, "GL_ARB_robustness")) {
      LoadAny(context, api.GetGraphicsResetStatus, {"glGetGraphicsResetStatusARB"});
    } else if (HasExtension(api, caps, "GL_EXT_robustness")) {
      LoadAny(context, api.GetGraphicsResetStatus, {"glGetGraphicsResetStatusEXT"});
    }
  }
  // Reaching here means success; the optional flags only say what the renderer may use.
  caps.resetStatus = api.GetGraphicsResetStatus != nullptr;
  return false;
}

}  // namespace sorbeth::gl
