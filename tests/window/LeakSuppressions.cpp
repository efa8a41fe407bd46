// Memory that libraries of the window tests keep until the process ends, which is not ours to
// free: the D-Bus connection SDL opens for the input method, and what Mesa's GL driver (its GLX
// client, the llvmpipe driver and LLVM) keeps after the last context is gone.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libglapi.so\n";
}
