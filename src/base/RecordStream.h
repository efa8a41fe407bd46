// Tagged records: the engine's serialisation format (save files, archive indexes, saved state).
//
// Layout (integers 32-bit little-endian): a key table (count n, then n pairs of key and field
// offset counted from the record's first byte, ascending by key), then the field data in the order
// the fields were written. Fields written under key 0 have no table entry and are read in
// sequence. A record written with keyed mode off has no table at all.
//
// Field encodings: int 4 bytes; bool and byte 1 byte; string = int length + bytes; nested record =
// int length + a complete record of its own; list/queue/stack/set = int count + elements under key
// 0; map = int count + key and value of each entry under key 0, in ascending key order.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <stack>
#include <string>
#include <type_traits>
#include <vector>

#include "base/BinaryStream.h"
#include "base/Serializable.h"

namespace sorbeth {

class CRecordStream {
 public:
  explicit CRecordStream(bool keyed = true) : keyed_(keyed) {}
  CRecordStream(const CRecordStream&) = delete;
  CRecordStream& operator=(const CRecordStream&) = delete;

  bool Keyed() const { return keyed_; }
  void SetKeyed(bool keyed) { keyed_ = keyed; }

  // Writes `value` under `key` (0: no table entry; a later write under the same key replaces
  // the entry).
  template <class T>
  void Write(int key, const T& value) {
    MarkKey(key);
    Encode(value);
  }

  // Reads the field of `key` into `value`; key 0 continues where the previous read ended. When
  // the record has no such key, or its data is truncated, `value` keeps what it held (a string
  // whose bytes are missing becomes that many zero bytes). Returns true when nothing was read.
  // A field that is there but does not decode whole marks the record damaged.
  template <class T>
  bool Read(int key, T& value) {
    if (SeekKey(key)) return true;
    if (!Decode(value)) return false;
    damaged_ = true;
    return true;
  }

  // True once the key table or a field that was read did not decode whole: a table entry beyond
  // the data, a field cut short, a negative count or length, a nested record that was damaged.
  // A missing key is no damage. Load starts over.
  bool Damaged() const { return damaged_; }
  // For readers that take bytes from Stream() themselves.
  void MarkDamaged() { damaged_ = true; }

  // Ends writing: puts the key table in front of the field data.
  void Finish();
  // Starts reading the record held in `data` (reads its key table when keyed).
  void Load(const void* data, size_t size);
  void Clear();

  CBinaryStream& Stream() { return stream_; }
  const CBinaryStream& Stream() const { return stream_; }
  std::string_view Bytes() const { return stream_.View(); }

  // Raw field codecs (no key); used for container elements and by the templates above.
  void Encode(int32_t value) { stream_.WriteInt(value); }
  void Encode(uint32_t value) { stream_.WriteInt(static_cast<int32_t>(value)); }
  void Encode(bool value) { stream_.WriteBool(value); }
  void Encode(uint8_t value) { stream_.Write(&value, 1); }
  void Encode(const std::string& value);
  void Encode(const ISerializable& value);
  template <class T>
  void Encode(const T& value);

  bool Decode(int32_t& value) { return stream_.ReadInt(value); }
  bool Decode(uint32_t& value);
  bool Decode(bool& value) { return stream_.ReadBool(value); }
  bool Decode(uint8_t& value) { return stream_.Read(&value, 1); }
  bool Decode(std::string& value);
  bool Decode(ISerializable& value);
  template <class T>
  bool Decode(T& value);

 private:
  template <class T>
  struct IsSequence : std::false_type {};
  template <class T, class A>
  struct IsSequence<std::vector<T, A>> : std::true_type {};
  template <class T, class A>
  struct IsSequence<std::list<T, A>> : std::true_type {};
  template <class T, class A>
  struct IsSequence<std::deque<T, A>> : std::true_type {};
  template <class T>
  struct IsSet : std::false_type {};
  template <class T, class C, class A>
  struct IsSet<std::set<T, C, A>> : std::true_type {};
  template <class T>
  struct IsMap : std::false_type {};
  template <class K, class V, class C, class A>
  struct IsMap<std::map<K, V, C, A>> : std::true_type {};
  template <class T>
  struct IsAdapter : std::false_type {};
  template <class T, class C>
  struct IsAdapter<std::queue<T, C>> : std::true_type {};
  template <class T, class C>
  struct IsAdapter<std::stack<T, C>> : std::true_type {};

  // Exposes the container under a queue or stack (front to back; bottom to top for a stack).
  template <class Adapter>
  struct Underlying : Adapter {
    static const typename Adapter::container_type& Of(const Adapter& a) {
      return a.*(&Underlying::c);
    }
    static typename Adapter::container_type& Of(Adapter& a) { return a.*(&Underlying::c); }
  };

  void MarkKey(int key);
  bool SeekKey(int key);
  // Reads a count; true when it is missing. A negative count reads as 0.
  bool DecodeCount(int32_t& count);
  CRecordStream& Nested();

  bool keyed_;
  CBinaryStream stream_;
  std::map<int32_t, uint32_t> table_;
  std::unique_ptr<CRecordStream> nested_;
  bool damaged_ = false;
};

template <class T>
void CRecordStream::Encode(const T& value) {
  if constexpr (std::is_base_of_v<ISerializable, T>) {
    Encode(static_cast<const ISerializable&>(value));
  } else if constexpr (std::is_enum_v<T>) {
    Encode(static_cast<int32_t>(value));
  } else if constexpr (IsSequence<T>::value || IsSet<T>::value) {
    Encode(static_cast<int32_t>(value.size()));
    for (const auto& element : value) Encode(element);
  } else if constexpr (IsMap<T>::value) {
    Encode(static_cast<int32_t>(value.size()));
    for (const auto& [k, v] : value) {
      Encode(k);
      Encode(v);
    }
  } else if constexpr (IsAdapter<T>::value) {
    Encode(Underlying<T>::Of(value));
  } else {
    static_assert(sizeof(T) == 0, "no record encoding for this type");
  }
}

template <class T>
bool CRecordStream::Decode(T& value) {
  if constexpr (std::is_base_of_v<ISerializable, T>) {
    return Decode(static_cast<ISerializable&>(value));
  } else if constexpr (std::is_enum_v<T>) {
    int32_t v;
    if (Decode(v)) return true;
    value = static_cast<T>(v);
    return false;
  } else if constexpr (IsSequence<T>::value || IsSet<T>::value || IsMap<T>::value) {
    int32_t count;
    if (DecodeCount(count)) return true;
    value.clear();
    // A damaged count cannot make the reader loop or allocate beyond the bytes that exist: the
    // loop ends at the first element that is not there.
    for (int32_t i = 0; i < count; ++i) {
      if constexpr (IsMap<T>::value) {
        typename T::key_type k{};
        typename T::mapped_type v{};
        if (Decode(k) || Decode(v)) return true;
        value.insert_or_assign(std::move(k), std::move(v));
      } else {
        typename T::value_type element{};
        if (Decode(element)) return true;
        if constexpr (IsSet<T>::value) {
          value.insert(std::move(element));
        } else {
          value.push_back(std::move(element));
        }
      }
    }
    return false;
  } else if constexpr (IsAdapter<T>::value) {
    return Decode(Underlying<T>::Of(value));
  } else {
    static_assert(sizeof(T) == 0, "no record decoding for this type");
  }
}

}  // namespace sorbeth
