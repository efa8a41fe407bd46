#include "graphics/Jpg.h"

// clang-format off
#include <cstdio>
#include <csetjmp>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "graphics/JpegErrors.h"

#include <cstring>

namespace sorbeth {
namespace {

// Warnings are not printed. Image data that runs dry (at the end of the file, or at a marker met
// inside the data) ends the decode at once as a failure: the decoder would otherwise make up the
// rest of an image whose size only the header vouches for, up to a gigabyte of it. A file that
// lacks only its end marker counts as ended early too, as the decoder reads ahead for it.
void OnMessage(j_common_ptr info, int level) {
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegErrorExit(info);
}

struct CDecodeJob {
  jpeg_decompress_struct info;
  CJpegErrors errors;
  bool created = false;
  ISurface* locked = nullptr;
};

// Errors longjmp back to the decoding step; messages are not printed.
void PrepareJob(CDecodeJob& job) {
  std::memset(&job.info, 0, sizeof job.info);
  job.info.err = jpeg_std_error(&job.errors.base);
  job.errors.base.error_exit = JpegErrorExit;
  job.errors.base.emit_message = OnMessage;
  job.errors.base.output_message = JpegSilentOutput;
}

constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

// The steps that may longjmp; only trivially destructible locals.
bool RunDecode(CDecodeJob& job, const uint8_t* data, size_t length, bool grey, ISurface* surface,
               uint8_t* plane, size_t planeSize, const uint8_t* alpha, int* outWidth,
               int* outHeight) {
  jpeg_decompress_struct& info = job.info;
  if (setjmp(job.errors.jump)) return true;
  jpeg_create_decompress(&info);
  job.created = true;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return true;
  // The whole file is in the source: a header that ends the file leaves no image data at all, so
  // nothing is allocated for the image it declares.
  if (info.src->bytes_in_buffer == 0) return true;
  const int width = static_cast<int>(info.image_width),
            height = static_cast<int>(info.image_height);
  ISurface::PIXEL_BITS bits = ISurface::PIXEL_A8;
  if (grey) {
    info.out_color_space = JCS_GRAYSCALE;
  } else if (info.num_components == 3) {
    bits = alpha ? ISurface::PIXEL_A8R8G8B8 : ISurface::PIXEL_X8R8G8B8;
    info.out_color_space = JCS_EXT_BGRX;
  } else if (info.num_components == 1 && !alpha) {
    info.out_color_space = JCS_GRAYSCALE;
  } else {
    return true;
  }
  const int bpp = BytesPerPixel(bits);
  if (uint64_t(width) * uint64_t(height) * bpp > ISurface::kMaxBufferSize) return true;
  if (grey && uint64_t(width) * uint64_t(height) > planeSize) return true;
  if (alpha && (width != *outWidth || height != *outHeight)) return true;
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  // A progressive file is read whole here, so one that runs dry fails before the surface exists.
  jpeg_start_decompress(&info);
  if (static_cast<int>(info.output_width) != width ||
      static_cast<int>(info.output_height) != height || info.output_components != bpp) {
    return true;
  }
  if (!grey) {
    if (surface->Init(width, height, bits, 0)) return true;
    surface->Lock();
    job.locked = surface;
  }
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW row = grey ? plane + size_t(y) * width : surface->GetLine(y);
    if (!row || jpeg_read_scanlines(&info, &row, 1) != 1) break;
    if (alpha) {
      const uint8_t* a = alpha + size_t(y) * width;
      for (int x = 0; x < width; ++x) row[x * 4 + 3] = a[x];
    }
  }
  if (info.output_scanline < info.output_height) return true;
  jpeg_finish_decompress(&info);
  if (surface) surface->OnPixelsWritten();
  *outWidth = width;
  *outHeight = height;
  return false;
}

// Decodes into a grey plane (`surface` null) or into a surface.
bool DecodeOne(const uint8_t* data, size_t length, bool grey, ISurface* surface, uint8_t* plane,
               size_t planeSize, const uint8_t* alpha, int* width, int* height) {
  if (length < 2 || data[0] != 0xFF || data[1] != 0xD8) return true;
  CDecodeJob job;
  PrepareJob(job);
  const bool failed =
      RunDecode(job, data, length, grey, surface, plane, planeSize, alpha, width, height);
  if (job.locked) job.locked->Unlock();
  if (job.created) jpeg_destroy_decompress(&job.info);
  return failed;
}

// Reads the header; the steps that may longjmp, apart from the job they fill.
bool RunReadHeader(CDecodeJob& job, const uint8_t* data, size_t length) {
  if (setjmp(job.errors.jump)) return true;
  jpeg_create_decompress(&job.info);
  job.created = true;
  jpeg_mem_src(&job.info, data, static_cast<unsigned long>(length));
  return jpeg_read_header(&job.info, TRUE) != JPEG_HEADER_OK;
}

// Width and height from the frame header, without decoding.
bool ReadSize(const uint8_t* data, size_t length, int& width, int& height) {
  CDecodeJob job;
  PrepareJob(job);
  const bool failed = RunReadHeader(job, data, length);
  if (!failed) {
    width = static_cast<int>(job.info.image_width);
    height = static_cast<int>(job.info.image_height);
  }
  if (job.created) jpeg_destroy_decompress(&job.info);
  return failed;
}

}  // namespace

void CJpg::GetExtensions(std::vector<std::string>& list) const {
  for (const char* e : {"jpg", "jpeg", "JPG", "JPEG"}) list.push_back(e);
}

bool CJpg::Load(ISurface* surface, IImageStream& file) {
  const bool failed = ReadWholeStream(file, fileBytes_, kMaxFileSize) ||
                      Decode(surface, reinterpret_cast<const uint8_t*>(fileBytes_.data()),
                             fileBytes_.size(), nullptr, 0);
  fileBytes_.clear();
  return failed;
}

bool CJpg::Decode(ISurface* surface, const uint8_t* data, size_t length, const uint8_t* alphaData,
                  size_t alphaLength) {
  if (!surface || !data) return true;
  int width = 0, height = 0;
  if (alphaData) {
    if (length < 2 || alphaLength < 2 || alphaData[0] != 0xFF || alphaData[1] != 0xD8) return true;
    if (ReadSize(alphaData, alphaLength, width, height)) return true;
    const uint64_t planeSize = uint64_t(width) * uint64_t(height);
    if (planeSize * 4 > ISurface::kMaxBufferSize) return true;
    if (alphaPlane_.size() < planeSize) alphaPlane_.resize(planeSize);
    if (DecodeOne(alphaData, alphaLength, true, nullptr, alphaPlane_.data(), alphaPlane_.size(),
                  nullptr, &width, &height)) {
      return true;
    }
  }
  return DecodeOne(data, length, false, surface, nullptr, 0,
                   alphaData ? alphaPlane_.data() : nullptr, &width, &height);
}

}  // namespace sorbeth
