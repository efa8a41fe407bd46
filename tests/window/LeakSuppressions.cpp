// The sanitizer runtime of GCC 12 takes some dynamic TLS blocks of the GL driver's threads for a
// header of old glibc versions and reads past them; the leak checker's thread then crashes at exit
// now and then ("Tracer caught signal 11") after every test passed. Without the interception the
// leak check still runs, and ASAN_OPTIONS may still set the flag. (What the GL driver keeps until
// exit is in tests/support/LsanSuppressions.cpp.)
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
