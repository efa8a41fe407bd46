// Round trips of tagged records for the fuzz targets: whatever an object reads from the input it
// must write so that reading it back writes the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "base/RecordStream.h"

namespace sorbeth::fuzz {

inline std::string Written(const ISerializable& object) {
  CRecordStream out;
  object.Serialize(out);
  out.Finish();
  return std::string(out.Bytes());
}

// Reads `input` into a T (built from `args`), writes it, reads that into a second T and requires
// the second to write the same bytes.
template <class T, class... Args>
void RoundTrip(std::string_view input, Args&&... args) {
  T first(args...);
  CRecordStream in;
  in.Load(input.data(), input.size());
  first.Deserialize(in);
  const std::string once = Written(first);
  T second(args...);
  CRecordStream again;
  again.Load(once.data(), once.size());
  second.Deserialize(again);
  Require(Written(second) == once, "a record read back writes the same bytes");
}

}  // namespace sorbeth::fuzz
