/*
 * Checks Ogg Vorbis data page by page to find how many leading bytes form a chain of complete
 * links. ReadOggPage checks one page's framing and checksum. SoundVorbisLength walks pages from
 * offset 0 and checks that each link's pages follow in serial, sequence and packet continuation.
 * It also feeds each link's pages to CHeaderCheck, which pushes them through libogg and libvorbis
 * until the three Vorbis headers are decoded. Every link must match the first link's rate and
 * channel count, and no serial may repeat.
 */
#include "sound/OggChain.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <array>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "base/LittleEndian.h"

namespace sorbeth {

namespace {

// This is the fixed part of a page header; the lacing table of page[26] bytes follows it.
constexpr size_t kPageHeaderBytes = 27;
// These are the header-type flag bits at byte 5.
constexpr uint8_t kContinued = 1, kFirst = 2, kLast = 4;
constexpr int kVorbisHeaders = 3;

// The Ogg checksum: CRC-32 with the polynomial 0x04c11db7, most significant bit first, starting
// at 0, computed over the page with its checksum field read as 0.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
    table[i] = r;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t PageChecksum(const uint8_t* page, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    // Bytes 22 to 25 hold the stored checksum.
    const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xff];
  }
  return crc;
}

// The three Vorbis headers of one link, taken packet by packet from its pages.
class CHeaderCheck {
 public:
  explicit CHeaderCheck(uint32_t serial) {
    ogg_stream_init(&stream_, static_cast<int>(serial));
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
  }
  ~CHeaderCheck() {
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
    ogg_stream_clear(&stream_);
  }
  CHeaderCheck(const CHeaderCheck&) = delete;
  CHeaderCheck& operator=(const CHeaderCheck&) = delete;

  // Takes the headers of one more page; false when the link's headers are broken.
  bool Add(const uint8_t* page, size_t size) {
    // The lacing table belongs to the header, so the body starts at 27 plus the segment count.
    const size_t headerBytes = kPageHeaderBytes + page[26];
    // The page points into the caller's bytes, and nothing is copied.
    ogg_page og{};
    og.header = const_cast<unsigned char*>(page);  // libogg reads the page, never writes it
    og.header_len = static_cast<long>(headerBytes);
    og.body = const_cast<unsigned char*>(page + headerBytes);
    og.body_len = static_cast<long>(size - headerBytes);
    if (ogg_stream_pagein(&stream_, &og) != 0) return false;
    ogg_packet packet;
    // Stops at three, so audio packets sharing the last header page are never passed to
    // vorbis_synthesis_headerin.
    while (headers_ < kVorbisHeaders) {
      const int result = ogg_stream_packetout(&stream_, &packet);
      // A result of 0 means the next packet continues on a later page; the header count carries
      // over to the next Add.
      if (result == 0) break;
      // A negative result marks a gap in the packet stream, and headerin returns nonzero for a
      // packet that is not the expected Vorbis header.
      if (result < 0 || vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0) return false;
      ++headers_;
    }
    return true;
  }
  bool Done() const { return headers_ == kVorbisHeaders; }
  long Rate() const { return info_.rate; }
  int Channels() const { return info_.channels; }

 private:
  ogg_stream_state stream_;
  vorbis_info info_;
  vorbis_comment comment_;
  int headers_ = 0;
};

}  // namespace

bool ReadOggPage(std::string_view bytes, size_t offset, COggPage& page) {
  // The first test keeps bytes.size() - offset from wrapping.
  if (offset > bytes.size() || bytes.size() - offset < kPageHeaderBytes) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + offset);
  const size_t available = bytes.size() - offset;
  // Checks the capture pattern and stream structure version 0, and rejects any flag bits outside
  // the three known ones.
  if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || (p[5] & ~(kContinued | kFirst | kLast))) {
    return false;
  }
  const size_t segments = p[26];
  if (available < kPageHeaderBytes + segments) return false;
  size_t body = 0;
  // The body is the sum of the lacing values, at most 255 × 255 bytes.
  for (size_t i = 0; i < segments; ++i) body += p[kPageHeaderBytes + i];
  const size_t size = kPageHeaderBytes + segments + body;
  if (available < size || PageChecksum(p, size) != ReadLe32(p + 22)) return false;
  page.size = size;
  page.continued = p[5] & kContinued;
  page.first = p[5] & kFirst;
  page.last = p[5] & kLast;
  page.serial = ReadLe32(p + 14);
  page.sequence = ReadLe32(p + 18);
  // A last lacing value of 255 means the final packet goes on into the next page, whose continued
  // flag must then be set.
  page.endsInPacket = segments > 0 && p[kPageHeaderBytes + segments - 1] == 255;
  return true;
}

size_t SoundVorbisLength(std::string_view bytes) {
  size_t offset = 0;
  size_t kept = 0;  // the end of the last page of a link whose headers are good
  bool inLink = false;
  COggPage previous;
  long rate = 0;
  int channels = 0;
  std::unique_ptr<CHeaderCheck> headers;
  std::unordered_set<uint32_t> serials;
  while (offset < bytes.size()) {
    COggPage page;
    // An unreadable page ends the walk, but the earlier good pages still count.
    if (!ReadOggPage(bytes, offset, page)) break;
    if (page.first) {
      // A new link only after the whole of the one before, headers and end included.
      if (inLink && (!previous.last || !headers->Done())) break;
      // A link cannot start inside a packet, and serials are unique across the whole chain.
      if (page.continued || !serials.insert(page.serial).second) break;
      headers = std::make_unique<CHeaderCheck>(page.serial);
      inLink = true;
    } else if (!inLink || previous.last || page.serial != previous.serial ||
               page.sequence != previous.sequence + 1 ||
               page.continued != previous.endsInPacket) {
      // Inside a link, each page must carry the same serial and the next sequence number, and be
      // continued exactly when the page before ended mid-packet.
      break;
    }
    if (!headers->Done()) {
      if (!headers->Add(reinterpret_cast<const uint8_t*>(bytes.data() + offset), page.size)) {
        break;
      }
      if (headers->Done()) {
        // The first link sets rate and channels. A later link that differs ends the walk before
        // its header pages count, so links at 44100 Hz then 22050 Hz give the length of the first.
        if (rate == 0) {
          rate = headers->Rate();
          channels = headers->Channels();
        } else if (headers->Rate() != rate || headers->Channels() != channels) {
          break;
        }
      }
    }
    offset += page.size;
    previous = page;
    // kept advances with each page once the link's headers are complete, so a link cut off after
    // its headers still counts up to its last good page.
    if (headers->Done()) kept = offset;
  }
  return kept;
}

}  // namespace sorbeth
