#include "base/RecordStream.h"

namespace sorbeth {

void CRecordStream::Clear() {
  stream_.Clear();
  table_.clear();
  damaged_ = false;
}

void CRecordStream::MarkKey(int key) {
  if (keyed_ && key != 0) table_[key] = static_cast<uint32_t>(stream_.Position());
}

bool CRecordStream::SeekKey(int key) {
  if (key == 0) return false;
  auto it = table_.find(key);
  if (it == table_.end()) return true;
  stream_.SetPosition(it->second);
  return false;
}

void CRecordStream::Finish() {
  if (!keyed_) return;
  const uint32_t header = 8 * static_cast<uint32_t>(table_.size()) + 4;
  CBinaryStream head;
  head.WriteInt(static_cast<int32_t>(table_.size()));
  for (auto& [key, position] : table_) {
    position += header;
    head.WriteInt(key);
    head.WriteInt(static_cast<int32_t>(position));
  }
  stream_.InsertFront(head);
}

void CRecordStream::Load(const void* data, size_t size) {
  stream_.Load(data, size);
  table_.clear();
  damaged_ = false;
  if (!keyed_) return;
  int32_t count = 0;
  if (DecodeCount(count)) {
    damaged_ = true;
    return;
  }
  const size_t header = 4 + 8 * static_cast<size_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t key = 0, position = 0;
    if (stream_.ReadInt(key) || stream_.ReadInt(position)) {
      damaged_ = true;
      break;
    }
    // Field data lies after the table and inside the record (a field may be empty only at the
    // very end, so the end itself is a valid position).
    if (position < 0 || static_cast<size_t>(position) < header ||
        static_cast<size_t>(position) > size) {
      damaged_ = true;
    }
    table_[key] = static_cast<uint32_t>(position);
  }
}

bool CRecordStream::DecodeCount(int32_t& count) {
  int32_t n;
  if (stream_.ReadInt(n)) return true;
  if (n < 0) damaged_ = true;
  count = n < 0 ? 0 : n;
  return false;
}

void CRecordStream::Encode(const std::string& value) {
  stream_.WriteInt(static_cast<int32_t>(value.size()));
  stream_.Write(value.data(), value.size());
}

bool CRecordStream::Decode(uint32_t& value) {
  int32_t v;
  if (stream_.ReadInt(v)) return true;
  value = static_cast<uint32_t>(v);
  return false;
}

bool CRecordStream::Decode(std::string& value) {
  int32_t length;
  if (stream_.ReadInt(length)) return true;
  if (length <= 0) {
    if (length < 0) damaged_ = true;
    value.clear();
    return false;
  }
  size_t n = static_cast<size_t>(length);
  if (n <= stream_.Remaining()) {
    value.resize(n);
    stream_.Read(value.data(), n);
    return false;
  }
  // The bytes are missing: the string becomes that many zero bytes. A length beyond the whole
  // record cannot be real data, so it does not get to allocate; the string is then empty.
  value.assign(n <= stream_.Size() ? n : 0, '\0');
  return true;
}

CRecordStream& CRecordStream::Nested() {
  if (!nested_) nested_ = std::make_unique<CRecordStream>(true);
  return *nested_;
}

void CRecordStream::Encode(const ISerializable& value) {
  CRecordStream& nested = Nested();
  nested.SetKeyed(true);
  nested.Clear();
  value.Serialize(nested);
  nested.Finish();
  const CBinaryStream& bytes = nested.Stream();
  stream_.WriteInt(static_cast<int32_t>(bytes.Size()));
  stream_.Write(bytes.Bytes().data(), bytes.Size());
}

bool CRecordStream::Decode(ISerializable& value) {
  const size_t start = stream_.Position();
  int32_t length;
  if (stream_.ReadInt(length)) return true;
  if (length < 0 || static_cast<size_t>(length) > stream_.Remaining()) {
    stream_.SetPosition(start);
    return true;
  }
  // A separate reader: the object may read nested records of its own while this one is in use.
  CRecordStream nested(true);
  nested.Load(stream_.Bytes().data() + stream_.Position(), static_cast<size_t>(length));
  stream_.SetPosition(stream_.Position() + static_cast<size_t>(length));
  value.Deserialize(nested);
  if (nested.Damaged()) damaged_ = true;
  return false;
}

}  // namespace sorbeth
