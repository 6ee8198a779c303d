#pragma once

// The agent's root monitor: the system monitor that also raises alerts. No
// monitor of the library sends the alert kind (code 1) by itself, so this one
// does, for a rating of the aggregation monitor above the threshold and for a
// file quarantined by a reaction. Every alert is a monitoring-log row; the
// mail goes out at most once per interval, and the next mail tells how many
// alerts were folded into it.

#include <chrono>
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

 protected:
  bool ShouldSendEmail(Message& message) override;

 private:
  void RaiseAlert(const String& body);

  std::optional<double> threshold_;
  std::chrono::seconds interval_;
  // Copies share when mail last went out.
  struct MailState {
    std::mutex lock;
    std::optional<std::chrono::steady_clock::time_point> lastMail;
    uint64_t folded = 0;
  };
  std::shared_ptr<MailState> mail_ = std::make_shared<MailState>();
};

}  // namespace kw::agent
