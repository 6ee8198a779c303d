#include "platform/FaultInjection.h"

namespace kw {
namespace {

// Per kind: operations still to pass before the planned failure; -1 when none.
thread_local long countdown[FAULT_KIND_COUNT] = {-1, -1};

}  // namespace

ScopedFault::ScopedFault(FAULT_KIND kind, unsigned skip) : kind_(kind), previous_(countdown[kind]) {
  countdown[kind] = static_cast<long>(skip);
}

ScopedFault::~ScopedFault() { countdown[kind_] = previous_; }

bool FaultDue(FAULT_KIND kind) {
  long& left = countdown[kind];
  if (left < 0) return false;
  if (left > 0) {
    --left;
    return false;
  }
  left = -1;
  return true;
}

}  // namespace kw
