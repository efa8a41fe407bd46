#include "platform/ffmpeg/FfmpegVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/SoundFormat.h"

namespace sorbeth {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
// Packets waiting for the other stream's reader, per stream.
constexpr int64_t kMaxQueuedBytes = int64_t{64} << 20;
// Corrupt packets in a row after which a stream counts as ended rather than damaged.
constexpr int kMaxBadPacketsInARow = 256;
constexpr int kMaxConvertSide = 16384;
constexpr int kFallbackRate = 48000;
constexpr int64_t kDefaultPictureMs = 40;
// A sound that claims to start later than this after the pictures has a damaged time stamp.
constexpr int64_t kMaxLeadingSilenceMs = 60 * 1000;

// What the bytes of a file can make the libraries do is bounded.
// - No single allocation inside them may pass this. A container's tables are sized by counts the
//   file states, and a demuxer asks for them before it has read them: a 20-byte MP4 index box can
//   claim 350 million entries. The largest real need is a picture plane or a packet, far below.
constexpr size_t kMaxAllocationBytes = size_t{64} << 20;
// - Finding the streams reads at most this much of the file, and this much of its time (the
//   libraries' defaults are 5 MB and 5 s), enough for the first pictures of any usual movie.
constexpr int64_t kProbeBytes = int64_t{2} << 20;
constexpr int64_t kAnalyzeMicroseconds = int64_t{2} * AV_TIME_BASE;
// - Only these containers are read: those that the engine's movies come in (MP4 and QuickTime,
//   Matroska and WebM, Ogg, AVI) and the other two that the media framework of the engine's
//   first platform played out of the box (MPEG program streams, ASF and WMV). Every other
//   demuxer, each a reader of outside bytes of its own, is refused after the format is
//   recognised, before it reads anything.
constexpr const char* kAllowedDemuxers = "mov,matroska,ogg,avi,mpeg,asf";

// Settings of the libraries for the whole process, made once. They print their own diagnostics
// to the standard error otherwise; the engine reports a movie that fails in its own log.
void ConfigureLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(kMaxAllocationBytes);
  });
}

// A container may name other files (playlists, references); none of them is opened.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

struct CPacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, CPacketFree>;

// Packets of one stream, oldest first, bounded in bytes.
class CPacketQueue {
 public:
  void Push(PacketPtr packet) {
    bytes_ += packet->size;
    packets_.push_back(std::move(packet));
    while (bytes_ > kMaxQueuedBytes && packets_.size() > 1) Pop();
  }
  PacketPtr Pop() {
    if (packets_.empty()) return nullptr;
    PacketPtr packet = std::move(packets_.front());
    packets_.pop_front();
    bytes_ -= packet->size;
    return packet;
  }
  bool Empty() const { return packets_.empty(); }
  void Clear() {
    packets_.clear();
    bytes_ = 0;
  }

 private:
  std::deque<PacketPtr> packets_;
  int64_t bytes_ = 0;
};

int64_t ToMilliseconds(int64_t value, AVRational base) {
  return av_rescale_q(value, base, AVRational{1, 1000});
}

}  // namespace

struct CFfmpegVideo::CState {
  // The byte source as the I/O context reads it.
  struct CIo {
    std::unique_ptr<IByteSource> source;
    int64_t position = 0;
  } io;
  AVIOContext* avio = nullptr;
  AVFormatContext* format = nullptr;
  int videoIndex = -1;
  int soundIndex = -1;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* soundFrame = nullptr;
  AVPacket* packet = nullptr;
  CPacketQueue videoPackets, soundPackets;
  bool demuxEnded = false;
  bool videoFlushed = false, videoEnded = false;
  bool soundFlushed = false, soundEnded = false;
  bool soundDiscarded = false;
  bool havePicture = false;
  int64_t originMs = 0;  // the movie's time 0, in the container's milliseconds
  int64_t nextPictureMs = 0;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  // The resampler's input, to notice a stream that changes its format midway.
  int swrFormat = -1, swrRate = 0;
  AVChannelLayout swrLayout{};
  AVChannelLayout outLayout{};
  int outRate = 0;
  int frameBytes = 0;
  std::vector<uint8_t> pcm;
  size_t pcmRead = 0;
  int64_t silenceBytes = 0;  // leading silence still to give

  ~CState() {
    sws_freeContext(sws);
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
    av_channel_layout_uninit(&outLayout);
    av_frame_free(&picture);
    av_frame_free(&soundFrame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    avformat_close_input(&format);
    if (avio) av_freep(&avio->buffer);
    avio_context_free(&avio);
  }

  static int ReadCallback(void* opaque, uint8_t* buffer, int size) {
    auto* io = static_cast<CIo*>(opaque);
    const int64_t n = io->source->Read(buffer, static_cast<size_t>(std::max(size, 0)));
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    io->position += n;
    return static_cast<int>(n);
  }

  static int64_t SeekCallback(void* opaque, int64_t offset, int whence) {
    auto* io = static_cast<CIo*>(opaque);
    const int64_t size = io->source->Size();
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return size >= 0 ? size : AVERROR(ENOSYS);
    int64_t target = offset;
    if (whence == SEEK_CUR) {
      target = io->position + offset;
    } else if (whence == SEEK_END) {
      if (size < 0) return AVERROR(ENOSYS);
      target = size + offset;
    } else if (whence != SEEK_SET) {
      return AVERROR(EINVAL);
    }
    if (target < 0 || io->source->Seek(target)) return AVERROR(EIO);
    io->position = target;
    return target;
  }

  bool OpenCodec(int index, AVCodecContext*& context) {
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return true;
    context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, parameters) < 0) return true;
    context->thread_count = 1;
    context->max_pixels = kMaxPicturePixels;
    return avcodec_open2(context, codec, nullptr) < 0;
  }

  // Reads one packet of the container into its stream's queue; false at the end of the file.
  bool Demux() {
    if (demuxEnded) return false;
    if (av_read_frame(format, packet) < 0) {
      demuxEnded = true;
      return false;
    }
    const bool forVideo = packet->stream_index == videoIndex;
    const bool forSound = packet->stream_index == soundIndex && sound && !soundDiscarded;
    if (forVideo || forSound) {
      PacketPtr queued(av_packet_alloc());
      if (queued) {
        av_packet_move_ref(queued.get(), packet);
        (forVideo ? videoPackets : soundPackets).Push(std::move(queued));
      }
    }
    av_packet_unref(packet);
    return true;
  }

  PacketPtr NextPacket(CPacketQueue& queue) {
    while (queue.Empty()) {
      if (!Demux()) return nullptr;
    }
    return queue.Pop();
  }

  // Sends the next packet of a stream to its decoder, or the end of the stream once. False when
  // there is nothing more to send.
  bool Feed(AVCodecContext* context, CPacketQueue& queue, bool& flushed, int& badPackets) {
    if (flushed) return false;
    PacketPtr next = NextPacket(queue);
    if (!next) {
      avcodec_send_packet(context, nullptr);
      flushed = true;
      return true;
    }
    const int result = avcodec_send_packet(context, next.get());
    // A damaged packet is left out; the pictures or sound around it still decode.
    badPackets = result < 0 && result != AVERROR(EAGAIN) ? badPackets + 1 : 0;
    return badPackets < kMaxBadPacketsInARow;
  }

  bool ConfigureResampler(const AVFrame& frame) {
    if (swr && frame.format == swrFormat && frame.sample_rate == swrRate &&
        av_channel_layout_compare(&frame.ch_layout, &swrLayout) == 0) {
      return false;
    }
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
    AVChannelLayout input{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels < 1) {
      av_channel_layout_default(&input, std::max(frame.ch_layout.nb_channels, 1));
    } else if (av_channel_layout_copy(&input, &frame.ch_layout) < 0) {
      return true;
    }
    const bool failed =
        swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, outRate, &input,
                            static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(swr) < 0;
    av_channel_layout_uninit(&input);
    if (failed) {
      swr_free(&swr);
      return true;
    }
    swrFormat = frame.format;
    swrRate = frame.sample_rate;
    av_channel_layout_copy(&swrLayout, &frame.ch_layout);
    return false;
  }

  // Resamples `frame` (null: what the resampler still holds) into pcm. True on failure.
  bool Resample(const AVFrame* frame) {
    if (frame && ConfigureResampler(*frame)) return true;
    if (!swr) return false;
    const int inSamples = frame ? frame->nb_samples : 0;
    const int capacity = swr_get_out_samples(swr, inSamples);
    if (capacity < 0) return true;
    pcm.resize(static_cast<size_t>(capacity) * frameBytes);
    pcmRead = 0;
    uint8_t* out = pcm.data();
    const int made = swr_convert(swr, &out, capacity,
                                 frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                 inSamples);
    if (made < 0) return true;
    pcm.resize(static_cast<size_t>(made) * frameBytes);
    return false;
  }

  // Refills pcm with the next decoded sound: 1 when it holds some, 0 at the end, -1 on an error.
  int DecodeSound() {
    int badPackets = 0;
    while (true) {
      const int result = avcodec_receive_frame(sound, soundFrame);
      if (result == 0) {
        const bool failed = Resample(soundFrame);
        av_frame_unref(soundFrame);
        if (failed) return -1;
        if (!pcm.empty()) return 1;
        continue;
      }
      if (result == AVERROR(EAGAIN)) {
        if (Feed(sound, soundPackets, soundFlushed, badPackets)) continue;
      } else if (result != AVERROR_EOF) {
        return -1;
      }
      // The end: what the resampler still holds, then nothing.
      if (!soundEnded) {
        soundEnded = true;
        if (Resample(nullptr)) return -1;
        if (!pcm.empty()) return 1;
      }
      return 0;
    }
  }
};

CFfmpegVideo::CFfmpegVideo() {
  ConfigureLibraries();
}

CFfmpegVideo::~CFfmpegVideo() = default;

bool CFfmpegVideo::Open(std::unique_ptr<IByteSource> source, std::string& error) {
  info_ = CMovieInfo();
  s_ = std::make_unique<CState>();
  CState& s = *s_;
  if (!source) {
    error = "ファイルがありません";
    return true;
  }
  s.io.source = std::move(source);
  auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  s.format = avformat_alloc_context();
  s.packet = av_packet_alloc();
  s.picture = av_frame_alloc();
  s.soundFrame = av_frame_alloc();
  if (ioBuffer) {
    s.avio = avio_alloc_context(ioBuffer, kIoBufferBytes, 0, &s.io, &CState::ReadCallback, nullptr,
                                &CState::SeekCallback);
  }
  if (!s.avio) av_free(ioBuffer);
  if (!s.avio || !s.format || !s.packet || !s.picture || !s.soundFrame) {
    error = "メモリが足りません";
    return true;
  }
  s.format->pb = s.avio;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  s.format->io_open = RefuseOpen;
  s.format->probesize = kProbeBytes;
  s.format->max_analyze_duration = kAnalyzeMicroseconds;
  if (av_opt_set(s.format, "format_whitelist", kAllowedDemuxers, 0) < 0) {
    error = "メモリが足りません";
    return true;
  }
  // The format is recognised from the bytes alone: a name's extension proves nothing.
  if (avformat_open_input(&s.format, "", nullptr, nullptr) < 0) {
    s.format = nullptr;  // freed by the failed open
    error = "動画ファイルではありません";
    return true;
  }
  if (avformat_find_stream_info(s.format, nullptr) < 0) {
    error = "動画ファイルではありません";
    return true;
  }
  s.videoIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // A cover picture of a sound file is no moving picture.
  if (s.videoIndex < 0 ||
      (s.format->streams[s.videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
    error = "映像がありません";
    return true;
  }
  AVStream* videoStream = s.format->streams[s.videoIndex];
  const AVCodecParameters* picture = videoStream->codecpar;
  if (picture->width <= 0 || picture->height <= 0 ||
      int64_t{picture->width} * picture->height > kMaxPicturePixels) {
    error = "映像の大きさに対応していません";
    return true;
  }
  if (s.OpenCodec(s.videoIndex, s.video)) {
    error = "映像の形式に対応していません";
    return true;
  }
  info_.width = picture->width;
  info_.height = picture->height;
  const AVPixFmtDescriptor* pixels =
      av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture->format));
  info_.alpha = pixels && (pixels->flags & AV_PIX_FMT_FLAG_ALPHA);
  AVRational rate = videoStream->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = videoStream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) info_.frameRate = av_q2d(rate);
  if (s.format->duration > 0) info_.durationMs = s.format->duration / (AV_TIME_BASE / 1000);

  // The sound is optional: a movie whose sound cannot be decoded plays without it.
  s.soundIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, s.videoIndex, nullptr, 0);
  if (s.soundIndex >= 0 && s.OpenCodec(s.soundIndex, s.sound)) {
    avcodec_free_context(&s.sound);
    s.soundIndex = -1;
  }
  if (s.sound && s.sound->sample_rate > 0) {
    const int channels = s.sound->ch_layout.nb_channels == 1 ? 1 : 2;
    av_channel_layout_default(&s.outLayout, channels);
    s.outRate = s.sound->sample_rate;
    if (s.outRate < kMinSoundRate || s.outRate > kMaxSoundRate) s.outRate = kFallbackRate;
    s.frameBytes = channels * 2;
    info_.hasSound = true;
    info_.soundRate = s.outRate;
    info_.soundChannels = channels;
  } else {
    avcodec_free_context(&s.sound);
    s.soundIndex = -1;
  }
  for (unsigned i = 0; i < s.format->nb_streams; ++i) {
    if (static_cast<int>(i) != s.videoIndex && static_cast<int>(i) != s.soundIndex) {
      s.format->streams[i]->discard = AVDISCARD_ALL;
    }
  }

  // Time 0 is where the earlier of the two streams starts; a sound that starts later is preceded
  // by silence, so that sample 0 of the sound plays with the picture of time 0.
  auto startOf = [&](int index) {
    const AVStream* stream = s.format->streams[index];
    return stream->start_time == AV_NOPTS_VALUE ? 0
                                                : ToMilliseconds(stream->start_time, stream->time_base);
  };
  const int64_t videoStart = startOf(s.videoIndex);
  s.originMs = videoStart;
  if (s.sound) {
    const int64_t soundStart = startOf(s.soundIndex);
    s.originMs = std::min(videoStart, soundStart);
    const int64_t lateMs = std::min(soundStart - s.originMs, kMaxLeadingSilenceMs);
    s.silenceBytes = lateMs * s.outRate / 1000 * s.frameBytes;
  }
  s.nextPictureMs = videoStart - s.originMs;
  return false;
}

bool CFfmpegVideo::DecodePicture(int64_t& time, int64_t& duration) {
  if (!s_ || !s_->video || s_->videoEnded) return true;
  CState& s = *s_;
  int badPackets = 0;
  while (true) {
    const int result = avcodec_receive_frame(s.video, s.picture);
    if (result == 0) break;
    if (result == AVERROR(EAGAIN) && s.Feed(s.video, s.videoPackets, s.videoFlushed, badPackets)) {
      continue;
    }
    s.videoEnded = true;
    s.havePicture = false;
    return true;
  }
  s.havePicture = true;
  const AVStream* stream = s.format->streams[s.videoIndex];
  const int64_t stamp = s.picture->best_effort_timestamp;
  time = stamp == AV_NOPTS_VALUE ? s.nextPictureMs
                                 : ToMilliseconds(stamp, stream->time_base) - s.originMs;
  duration = s.picture->pkt_duration > 0 ? ToMilliseconds(s.picture->pkt_duration, stream->time_base)
                                         : 0;
  if (duration <= 0) {
    duration = info_.frameRate > 0 ? static_cast<int64_t>(1000 / info_.frameRate)
                                   : kDefaultPictureMs;
  }
  duration = std::max<int64_t>(duration, 1);
  s.nextPictureMs = time + duration;
  return false;
}

bool CFfmpegVideo::ConvertPicture(uint8_t* pixels, int pitch, int width, int height) {
  if (!s_ || !s_->havePicture || !pixels || width <= 0 || height <= 0 ||
      width > kMaxConvertSide || height > kMaxConvertSide || pitch < width * 4) {
    return true;
  }
  CState& s = *s_;
  const AVFrame& frame = *s.picture;
  // Bilinear when the size changes; at the same size the conversion is a plain colour transform.
  s.sws = sws_getCachedContext(s.sws, frame.width, frame.height,
                               static_cast<AVPixelFormat>(frame.format), width, height,
                               AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.sws) return true;
  uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  int strides[4] = {pitch, 0, 0, 0};
  return sws_scale(s.sws, frame.data, frame.linesize, 0, frame.height, planes, strides) != height;
}

int CFfmpegVideo::ReadSound(void* buffer, int bytes) {
  if (!s_ || !s_->sound || s_->soundDiscarded || bytes < 0) return 0;
  CState& s = *s_;
  auto* out = static_cast<uint8_t*>(buffer);
  const int wanted = bytes - bytes % s.frameBytes;
  int done = 0;
  while (done < wanted) {
    if (s.silenceBytes > 0) {
      const int n = static_cast<int>(std::min<int64_t>(s.silenceBytes, wanted - done));
      std::memset(out + done, 0, static_cast<size_t>(n));
      s.silenceBytes -= n;
      done += n;
      continue;
    }
    if (s.pcmRead < s.pcm.size()) {
      const size_t n = std::min(s.pcm.size() - s.pcmRead, static_cast<size_t>(wanted - done));
      std::memcpy(out + done, s.pcm.data() + s.pcmRead, n);
      s.pcmRead += n;
      done += static_cast<int>(n);
      continue;
    }
    const int result = s.DecodeSound();
    if (result == 0) break;
    if (result < 0) return done > 0 ? done : -1;
  }
  return done;
}

void CFfmpegVideo::DiscardSound() {
  if (!s_) return;
  s_->soundDiscarded = true;
  s_->soundPackets.Clear();
  s_->pcm.clear();
}

}  // namespace sorbeth
