// Leaks inside system libraries that the engine cannot free, suppressed in every test program
// however it is started (ctest, by hand, from a debugger): fontconfig 2.14 loses a block while
// parsing its configuration files (FcInit), once per process; the D-Bus connection SDL opens for
// the input method keeps a buffer until exit; Mesa's GL driver (its GLX client, llvmpipe and LLVM)
// keeps memory after the last context is gone. The fuzz targets take the list too. Programs the
// tests start (the engine itself) get the same list through LSAN_OPTIONS from ./test.sh
// (tests/support/lsan.supp).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libglapi.so\n";
}
