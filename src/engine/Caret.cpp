/*
 * Saves and restores the execution cursor under numbered record keys. A cursor that is waiting is
 * saved as running.
 */
#include "engine/Caret.h"

#include "base/RecordStream.h"

namespace sorbeth {

void CCaret::Serialize(CRecordStream& out) const {
  // The running state goes under key 1, and the current state moves to key 2.
  if (HasWait()) {
    out.Write(1, int32_t{Running});
    out.Write(2, state);
  } else {
    out.Write(1, state);
    out.Write(2, previousState);
  }
  out.Write(3, file);
  out.Write(4, index);
  out.Write(6, inserted);
  out.Write(7, inputWait);
}

void CCaret::Deserialize(CRecordStream& in) {
  in.Read(1, state);
  in.Read(2, previousState);
  in.Read(3, file);
  in.Read(4, index);
  in.Read(5, waitUntil);
  in.Read(6, inserted);
  in.Read(7, inputWait);
}

}  // namespace sorbeth
