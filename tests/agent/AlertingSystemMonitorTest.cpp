// Alerts raised by the agent's root monitor: high ratings of the aggregation
// monitor and quarantines, logged always and mailed at most once an interval.

#include "agent/AlertingSystemMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ProcessClock.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "tests/monitoring/MonitorTesting.h"
#include "tests/testing/SmtpPeer.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;
using agent::AlertingSystemMonitor;
using Lines = std::vector<std::string>;

// Builds a rating as the root monitor receives it: addressed To System, From a monitor, with the
// strength as text and a body.
Message Rating(const std::string& from, const std::string& strength,
               const std::string& body = "values") {
  Message rating;
  rating.Set(String("To"), String("System"));
  rating.Set(String("From"), String(from.c_str()));
  rating.Set(String("ResidualStrength"), String(strength.c_str()));
  rating.Set(String("Body"), String(body.c_str()));
  return rating;
}

class AlertingSystemMonitorTest : public testing::Test {
 protected:
  Lines Rows() const { return LogTexts(home_.Read("KestrelwardMonitoring.kwl")); }
  // Alert rows are the rows the System monitor writes with the \x01 field after its name.
  Lines AlertRows() const {
    Lines alerts;
    for (const std::string& row : Rows()) {
      if (row.rfind("System||\x01|", 0) == 0) alerts.push_back(row);
    }
    return alerts;
  }
  // Writes the recipient and the local SMTP peer's address, in the default attribute list format,
  // to the home file that holds the mail settings.
  void ConfigureMail(const SmtpPeer& server) {
    AttributeList configuration;
    configuration.Add(String("Send Alerts To"), String("a@x"));
    configuration.Add(String("SMTP Server"), String(server.Server().c_str()));
    home_.Write("KestrelwardSMTPConfig.kwl",
                StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(configuration)));
  }
  // One entry per mail: each DATA event carries the message text.
  static std::vector<std::string> Mails(const SmtpPeer& server) {
    std::vector<std::string> mails;
    for (const SmtpEvent& event : server.Events()) {
      if (event.kind == "DATA") mails.push_back(event.value);
    }
    return mails;
  }

  TemporaryDirectory home_{true};
};

TEST_F(AlertingSystemMonitorTest, OnlyRatingsOfTheAggregationAboveTheThresholdRaiseAlerts) {
  struct Case {
    std::optional<double> threshold;
    std::string from, strength;
    bool alert;
    std::string body = "values";
  } cases[] = {
      {2.001, "Aggregation", "2.5", true},     {2.001, "Aggregation", "2.001", false},
      {2.001, "Aggregation", "0.3", false},    {0.0, "Aggregation", "0.01", true},
      {std::nullopt, "Aggregation", "9", false}, {0.0, "Windows Folder", "0.99", false},
      {0.0, "Aggregation", "nan", false},      {0.0, "Aggregation", "(RETEST)", false},
      {0.0, "Aggregation", "1x", false},
      // The monitor's own baseline markers carry no body and log no row.
      {0.0, "Aggregation", "0.99", false, ""},
  };
  // Thresholds are strict, so 2.001 does not pass 2.001. No threshold means no alert, and
  // strengths that are not wholly a number, such as nan, (RETEST) or 1x, never alert.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " " + c.strength);
    AlertingSystemMonitor system(c.threshold, 600);
    // The log grows across cases, so alerts are counted against the number before this case.
    const size_t before = AlertRows().size();
    Message rating = Rating(c.from, c.strength, c.body);
    system.DeliverMessage(rating);
    const Lines rows = Rows();
    // Every rating with a body is logged as its own row, whether or not it alerts.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), c.from + "||" + c.strength + "|values||"),
              c.body.empty() ? 0 : 1);
    const Lines alerts = AlertRows();
    ASSERT_EQ(alerts.size(), before + (c.alert ? 1 : 0));
    if (c.alert) {
      std::ostringstream threshold;
      // Formatted as the alert text shows it, for example 2.001, or 0 for 0.0.
      threshold << *c.threshold;
      EXPECT_EQ(alerts.back(), "System||\x01|Rating " + c.strength + " of monitor 'Aggregation' above " +
                                   threshold.str() + ";values||");
    }
  }
}

TEST_F(AlertingSystemMonitorTest, MailGoesOutOncePerIntervalAndTellsWhatWasFolded) {
  SmtpPeer server;
  ConfigureMail(server);
  // Virtual time stays at one second and the mail interval is 1 s, so all three alerts are logged
  // but only the first is mailed.
  platform::ScopedVirtualClock clock(1700000000);
  AlertingSystemMonitor system(1.0, 1);
  for (int i = 0; i < 3; ++i) {
    Message rating = Rating("Aggregation", "5");
    system.DeliverMessage(rating);
  }
  EXPECT_EQ(AlertRows().size(), 3u);
  ASSERT_EQ(Mails(server).size(), 1u);
  EXPECT_EQ(Mails(server)[0].find("folded"), std::string::npos);
  // At the next second the fourth alert is mailed, and it reports the 2 alerts held back.
  platform::ProcessClock::SetVirtualSeconds(1700000001);  // the interval has passed
  Message rating = Rating("Aggregation", "5");
  system.DeliverMessage(rating);
  const std::vector<std::string> mails = Mails(server);
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_NE(mails[1].find("\t2 earlier alerts were folded into this mail."), std::string::npos)
      << mails[1];
}

TEST_F(AlertingSystemMonitorTest, AQuarantineRaisesAnAlertAndAFailedReactionDoesNot) {
  AlertingSystemMonitor system(std::nullopt, 600);
  home_.Write("suspect.exe", "x");
  const std::string suspect = (home_.Path() / "suspect.exe").string();
  // The existing file is quarantined and alerts; the missing one makes the reaction fail, and no
  // alert is logged for it.
  for (const std::string& description : {suspect, (home_.Path() / "missing.exe").string()}) {
    Message reaction;
    reaction.Set(String("To"), String("System"));
    reaction.Set(String("From"), String("Community"));
    reaction.Set(String("ResidualStrength"), String("(REACT)"));
    reaction.Set(String("Monitor"), String("Windows Folder"));
    reaction.Set(String("Description"), String(description.c_str()));
    system.DeliverMessage(reaction);
  }
  EXPECT_EQ(AlertRows(), Lines({"System||\x01|Quarantined a file reported by 'Windows Folder': " +
                                suspect + "||"}));
}

}  // namespace
}  // namespace kw
