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

// The sanitizer runtime of GCC 12 takes some dynamic TLS blocks of the GL driver's threads for a
// header of old glibc versions and reads past them; the leak checker's thread then crashes at exit
// now and then ("Tracer caught signal 11") after every test passed. Without the interception the
// leak check still runs, and ASAN_OPTIONS may still set the flag.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
