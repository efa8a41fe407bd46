/*
 * Both decoders' intro-and-loop rule. Open clears the loop state and keeps the file only when
 * OpenPart accepts it. Read drains the current part and, at a short read, switches once to the
 * "_b" sibling to fill the rest of the buffer; Rewind restarts whichever part is playing.
 */
#include "sound/SoundFile.h"

namespace sorbeth {

std::string LoopPartName(const std::string& name) {
  const size_t separator = name.find_last_of("\\/");
  const size_t baseStart = separator == std::string::npos ? 0 : separator + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < baseStart) dot = name.size();
  // At least two characters must come before the extension. In "theme_a.ogg" the dot is at 7 and
  // "_a" at 5 and 6, giving "theme" + "_b" + ".ogg"; "a.ogg" gives the empty string.
  if (dot - baseStart < 2 || name.compare(dot - 2, 2, "_a") != 0) return "";
  return name.substr(0, dot - 2) + "_b" + name.substr(dot);
}

bool CSoundFile::Open(std::shared_ptr<CFile> file) {
  loopPart_.reset();
  loopPartTried_ = false;
  file_.reset();
  if (!file || OpenPart(*file)) return true;
  file_ = std::move(file);
  return false;
}

bool CSoundFile::OpenLoopPart() {
  // Set on the first attempt, so a missing or unusable "_b" file is looked up once per Open, not
  // on every later read.
  if (loopPartTried_ || !file_) return true;
  loopPartTried_ = true;
  const std::string name = LoopPartName(file_->GetName());
  if (name.empty()) return true;
  std::shared_ptr<CFile> file = file_->Clone(false);
  if (!file || file->Open(name)) return true;
  std::unique_ptr<CSoundFile> part = MakeLoopPart();
  if (!part || part->Open(std::move(file))) return true;
  if (part->GetRate() != rate_ || part->GetBits() != bits_ || part->GetChannels() != channels_) {
    return true;
  }
  loopPart_ = std::move(part);
  return false;
}

int CSoundFile::Read(void* buffer, int bytes) {
  if (bytes <= 0) return 0;
  if (loopPart_) return loopPart_->Read(buffer, bytes);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const int got = ReadPart(out, bytes);
  if (got < 0 || got == bytes || OpenLoopPart()) return got;
  const int more = loopPart_->Read(out + got, bytes - got);
  // When the loop part fails after some intro bytes, those bytes are returned; later calls go to
  // loopPart_ and report its error.
  if (more < 0) return got > 0 ? got : more;
  return got + more;
}

void CSoundFile::Rewind() {
  if (loopPart_) {
    loopPart_->Rewind();
  } else {
    RewindPart();
  }
}

}  // namespace sorbeth
