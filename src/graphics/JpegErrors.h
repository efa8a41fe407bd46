// libjpeg's error handling as the decoder and the encoder both use it: a fatal error must not
// return into the library, so it jumps back to the setjmp of the job, and messages are not printed.
#pragma once

// clang-format off
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
// clang-format on

namespace sorbeth {

struct CJpegErrors {
  jpeg_error_mgr base;
  jmp_buf jump;
};

[[noreturn]] inline void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<CJpegErrors*>(info->err)->jump, 1);
}

inline void JpegSilentOutput(j_common_ptr) {}

}  // namespace sorbeth
