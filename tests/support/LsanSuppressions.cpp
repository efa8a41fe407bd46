// Leaks inside system libraries that the engine cannot free, suppressed in every test program
// however it is started (ctest, by hand, from a debugger). fontconfig 2.14 loses a block while
// parsing its configuration files (FcInit), once per process; the D-Bus library keeps a buffer of
// its connection (opened by SDL for the input method) until the process ends. Programs the tests
// start (the engine itself) get the same list through LSAN_OPTIONS from ./test.sh
// (tests/support/lsan.supp).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
