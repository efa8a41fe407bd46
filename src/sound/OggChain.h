// The Ogg pages of a Vorbis file, checked before libvorbisfile sees them.
//
// libvorbisfile resynchronises over damage: it skips bytes that are no page, pages whose checksum
// fails and pages of streams it does not know, bisects over them to find the links of a chained
// file, and seeks back and forth among them. On a damaged chain that work goes wrong inside the
// library: pages of one link that reappear after the next link has begun make it move a negative
// number of bytes in its page reader (a crash, or a corrupted heap in a release build), and a
// later link whose headers are broken makes it give up without freeing the headers of the link
// before it. So the decoder hands it only the part of the file that is plainly sound:
//
// - whole pages from the first byte, one after another: the capture pattern, version 0, known
//   flags, a body inside the file and a good checksum; no bytes between pages;
// - links one after another: a link begins with a beginning-of-stream page (at the start of the
//   file or right after the previous link's end-of-stream page) and holds pages of its own serial
//   number only, numbered 0, 1, 2... without a gap; a page continues a packet exactly when the
//   page before it left one open; no two links have the same serial number (the library finds
//   the links by their serial numbers: with one used twice it reports fewer links and samples
//   than it then decodes);
// - every link begins with the three Vorbis headers, which libvorbis accepts, and has the rate
//   and the channels of the first link.
//
// The file is cut before the first page that breaks a rule, and before a link whose headers are
// not whole or not accepted: a damaged file plays up to its damage, as a file cut short does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sorbeth {

// One page header, as read from the bytes.
struct COggPage {
  size_t size = 0;  // header, lacing values and body
  bool continued = false;
  bool first = false;  // beginning of stream
  bool last = false;   // end of stream
  uint32_t serial = 0;
  uint32_t sequence = 0;
  bool endsInPacket = false;  // the last lacing value is 255: a packet goes on in the next page
};

// Reads the page at `offset`; false when the bytes there are not one whole page with a good
// checksum.
bool ReadOggPage(std::string_view bytes, size_t offset, COggPage& page);

// The length of the sound start of `bytes` by the rules above; 0 when not even the first link's
// headers are whole and good.
size_t SoundVorbisLength(std::string_view bytes);

}  // namespace sorbeth
