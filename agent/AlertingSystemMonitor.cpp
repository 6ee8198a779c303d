#include "agent/AlertingSystemMonitor.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/TextBuilder.h"
#include "platform/ProcessClock.h"
#include "serialization/TextView.h"

namespace kw::agent {
namespace {

const char kAlertKind[] = "\x01";
const char kAggregation[] = "Aggregation";

// The rating a message carries; none when its strength is no number.
std::optional<double> Rating(const String& strength) {
  const std::string text(ViewOf(strength));
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

std::string ThresholdText(double threshold) {
  std::ostringstream text;
  text << threshold;
  return text.str();
}

}  // namespace

AlertingSystemMonitor::AlertingSystemMonitor(std::optional<double> threshold, int interval)
    : threshold_(threshold), interval_(interval) {}

void AlertingSystemMonitor::HandleMessage(Message& message) {
  SystemMonitor::HandleMessage(message);
  const String kind = message.GetOrEmpty(String(Message::kResidualStrength));
  if (kind == "(REACT)") {
    if (message.GetOrEmpty(String(Message::kSuccessOrFailure)) == "Success") {
      RaiseAlert(String("Quarantined a file reported by '") +
                 message.GetOrEmpty(String(Message::kMonitor)) + String("': ") +
                 message.GetOrEmpty(String(Message::kDescription)));
    }
    return;
  }
  if (!threshold_ || message.GetOrEmpty(String(Message::kFrom)) != kAggregation) return;
  // A rating logs a row; a message without a body (a baseline marker of the
  // monitor's own cycle) is none.
  if (!message.GetOrEmpty(String(Message::kBody)).NotEmpty()) return;
  const std::optional<double> rating = Rating(kind);
  if (!rating || !(*rating > *threshold_)) return;
  TextBuilder body;
  body.Add("Rating ").Add(kind).Add(" of monitor 'Aggregation' above ")
      .Add(TextOf(ThresholdText(*threshold_)))
      .Add(";")
      .Add(message.GetOrEmpty(String(Message::kBody)));
  RaiseAlert(body.ToString());
}

void AlertingSystemMonitor::RaiseAlert(const String& body) {
  try {
    Message alert = ConstructMessage(NewString(kAlertKind), NewString(body), GetName());
    DeliverMessage(alert);
  } catch (...) {
    // The rating or reaction itself is already logged; a failed alert must
    // not fail the sender's cycle.
  }
}

bool AlertingSystemMonitor::ShouldSendEmail(Message& message) {
  if (!mailEnabled_) return false;
  std::lock_guard<std::mutex> lock(mail_->lock);
  const int64_t now = platform::ProcessClock::NowSeconds();
  // A clock set back sends at once rather than folding until it catches up.
  if (mail_->lastMail && now >= *mail_->lastMail && now - *mail_->lastMail < interval_) {
    ++mail_->folded;
    return false;
  }
  mail_->lastMail = now;
  if (mail_->folded > 0) {
    TextBuilder body;
    body.Add(message.GetOrEmpty(String(Message::kBody)))
        .Add(";")
        .AddNumber(static_cast<long long>(mail_->folded))
        .Add(" earlier alerts were folded into this mail.");
    message.Set(String(Message::kBody), body.ToString());
    mail_->folded = 0;
  }
  return true;
}

}  // namespace kw::agent
