#include "platform/FaultInjection.h"

namespace kw {
namespace {

// Per kind: operations still to pass before the planned failure; -1 when none.
// Every kind starts with none planned (a brace list of two values would leave
// the later kinds at 0, "fail the next one").
struct Countdowns {
  Countdowns() {
    for (long& left : value) left = -1;
  }
  long& operator[](FAULT_KIND kind) { return value[kind]; }
  long value[FAULT_KIND_COUNT];
};
thread_local Countdowns countdown;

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
