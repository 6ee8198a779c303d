#pragma once

// The agent's root monitor: the system monitor that also raises alerts. No
// monitor of the library sends the alert kind (code 1) by itself, so this one
// does, for a rating of the aggregation monitor above the threshold and for a
// file quarantined by a reaction. Every alert is a monitoring-log row; the
// mail goes out at most once per interval, and the next mail tells how many
// alerts were folded into it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "monitoring/SystemMonitor.h"

namespace kw::agent {

class AlertingSystemMonitor : public SystemMonitor {
 public:
  // threshold: none switches rating alerts off; interval in seconds.
  AlertingSystemMonitor(std::optional<double> threshold, int interval);
  AlertingSystemMonitor* Clone() const override { return new AlertingSystemMonitor(*this); }

  void HandleMessage(Message& message) override;
  // Off: alerts are logged but never mailed (a replay sends nothing off the
  // host). Copies made afterwards keep the setting.
  void SetMailEnabled(bool enabled) { mailEnabled_ = enabled; }

 protected:
  bool ShouldSendEmail(Message& message) override;

 private:
  void RaiseAlert(const String& body);

  std::optional<double> threshold_;
  int64_t interval_;
  bool mailEnabled_ = true;
  // Copies share when mail last went out (seconds on the process clock, so
  // that a replay folds mail by its own time).
  struct MailState {
    std::mutex lock;
    std::optional<int64_t> lastMail;
    uint64_t folded = 0;
  };
  std::shared_ptr<MailState> mail_ = std::make_shared<MailState>();
};

}  // namespace kw::agent
