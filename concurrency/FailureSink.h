#pragma once

// Where a worker thread reports a failure that nobody can catch (what escapes
// a Runnable). The default sink writes the text as one line to standard
// error; the logging layer installs its own sink (the event log) when the
// library loads, and tests install a recording one for a scope.
//
//   ScopedFailureSink record([&](const String& text) { lines.push_back(text); });
//   ReportFailure("Unidentified error ...");   // goes to the recording sink

#include <functional>

#include "foundation/String.h"

namespace kw {

using FailureSink = std::function<void(const String& text)>;

// Installs sink for every thread; an empty sink restores the default.
// Returns the sink it replaces (empty for the default).
FailureSink SetFailureSink(FailureSink sink);

// Hands text to the installed sink. A worker must end cleanly even when the
// report cannot be written, so whatever the sink throws is dropped. Any
// thread.
void ReportFailure(const String& text) noexcept;

// Installs a sink for a scope; the destructor restores the previous one.
class ScopedFailureSink {
 public:
  explicit ScopedFailureSink(FailureSink sink) : previous_(SetFailureSink(std::move(sink))) {}
  ~ScopedFailureSink() { SetFailureSink(std::move(previous_)); }
  ScopedFailureSink(const ScopedFailureSink&) = delete;
  ScopedFailureSink& operator=(const ScopedFailureSink&) = delete;

 private:
  FailureSink previous_;
};

}  // namespace kw
