/*
 * Checks the samples and sets up libjpeg with an error handler that jumps back instead of exiting.
 * It then compresses row by row into a buffer that libjpeg allocates, and copies that buffer into
 * `out` only on success. Encode holds the only setjmp. CEncodeJob's destructor releases the
 * compressor and the buffer after both success and failure.
 */
#include "graphics/JpegEncoder.h"

// clang-format off
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
// clang-format on

#include "graphics/JpegErrors.h"

#include <algorithm>
#include <cstdlib>

namespace sorbeth {
namespace {

constexpr int kMaxJpegSide = 65500;

// The libjpeg state lives outside the function that calls setjmp, so that nothing the jump
// skips over needs destroying.
struct CEncodeJob {
  jpeg_compress_struct info;
  CJpegErrors errors;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~CEncodeJob() {
    jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

bool Encode(CEncodeJob& job, const CJpegSamples& samples, int quality, bool progressive) {
  // A fatal libjpeg error longjmps back here with a nonzero value, so the encode fails; the job's
  // destructor still frees whatever was written.
  if (setjmp(job.errors.jump)) return true;
  jpeg_mem_dest(&job.info, &job.buffer, &job.size);
  job.info.image_width = static_cast<JDIMENSION>(samples.width);
  job.info.image_height = static_cast<JDIMENSION>(samples.height);
  job.info.input_components = samples.components;
  job.info.in_color_space = samples.components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // in_color_space must be set before jpeg_set_defaults, which picks its defaults from it.
  jpeg_set_defaults(&job.info);
  // Out-of-range quality is clamped: 0 becomes 1 and 150 becomes 100.
  jpeg_set_quality(&job.info, std::clamp(quality, 1, 100), TRUE);
  if (progressive) jpeg_simple_progression(&job.info);
  jpeg_start_compress(&job.info, TRUE);
  while (job.info.next_scanline < job.info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(samples.rows + size_t{job.info.next_scanline} *
                                                           static_cast<size_t>(samples.pitch));
    jpeg_write_scanlines(&job.info, &row, 1);
  }
  jpeg_finish_compress(&job.info);
  return false;
}

}  // namespace

bool EncodeJpeg(const CJpegSamples& samples, int quality, bool progressive, std::string& out) {
  out.clear();
  // Each row must hold all its pixels; for example, width 10 with three components needs a pitch
  // of at least 30.
  if (!samples.rows || samples.width <= 0 || samples.height <= 0 || samples.width > kMaxJpegSide ||
      samples.height > kMaxJpegSide || (samples.components != 1 && samples.components != 3) ||
      samples.pitch < samples.width * samples.components) {
    return true;
  }
  CEncodeJob job;
  job.info.err = jpeg_std_error(&job.errors.base);
  job.errors.base.error_exit = JpegErrorExit;
  job.errors.base.output_message = JpegSilentOutput;
  jpeg_create_compress(&job.info);
  if (Encode(job, samples, quality, progressive)) return true;
  out.assign(reinterpret_cast<const char*>(job.buffer), job.size);
  return false;
}

}  // namespace sorbeth
