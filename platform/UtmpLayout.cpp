/*
 * Describes this system's struct utmpx through sizeof and offsetof, so callers can pick the record
 * kind and the user name out of raw utmp bytes.
 */
#include "platform/UtmpLayout.h"

#include <utmp.h>
#include <utmpx.h>

#include <cstddef>

namespace kw::platform {

UtmpLayout SystemUtmpLayout() {
  UtmpLayout layout;
  layout.recordSize = sizeof(struct utmpx);
  layout.typeOffset = offsetof(struct utmpx, ut_type);
  layout.typeSize = sizeof(((struct utmpx*)nullptr)->ut_type);
  layout.userOffset = offsetof(struct utmpx, ut_user);
  layout.userSize = sizeof(((struct utmpx*)nullptr)->ut_user);
  layout.userProcess = USER_PROCESS;
  return layout;
}

std::string UtmpFilePath() { return _PATH_UTMP; }

}  // namespace kw::platform
