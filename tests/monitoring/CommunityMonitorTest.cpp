// The community monitor in a tree with the aggregation monitor, talking to
// the test service on 127.0.0.1.

#include "monitoring/CommunityMonitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Double.h"
#include "host/File.h"
#include "monitoring/AggregationMonitor.h"
#include "serialization/ParserFactory.h"
#include "tests/monitoring/MonitorTesting.h"
#include "tests/testing/ServicePeer.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Writes name and value pairs as an attribute list with the default parser; the same text serves
// as the service's answer, the monitor values and the expected log fields.
std::string Serialized(const std::vector<std::pair<std::string, std::string>>& pairs) {
  AttributeList list;
  for (const auto& [name, value] : pairs) list.Add(String(name.c_str()), String(value.c_str()));
  return StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(list));
}

class CommunityMonitorTest : public ::testing::Test {
 protected:
  CommunityMonitorTest() {
    // The watched file is real, so a quarantine shows up as the file disappearing.
    file_ = (home_.Path() / "watched.exe").string();
    home_.Write("watched.exe", "x");
    InputStream input;
    input.SetDataSource(File(home_.PathOf("population.kwl")));
    OutputStream output;
    output.SetDataSource(File(home_.PathOf("population.kwl")));
    AggregationMonitor judge(NewString("Aggregation"), NewString("Community"), &input, &output);
    CommunityMonitor community(NewString("Community"), NewString("System"));
    system_.Add(&judge);
    system_.Add(&community);
    // values_ holds the monitor values every rating carries, one of them naming the watched file.
    values_ = Serialized({{"Windows Folder", file_}, {"Autorun Registry", "Run\\x=1"}});
  }

  // A rating as the aggregation monitor sends it to its upstream monitor.
  Message Rating(const std::string& strength, const std::string& from = "Aggregation") const {
    Message rating;
    rating.Set(String("From"), String(from.c_str()));
    rating.Set(String("To"), String("Community"));
    rating.Set(String("ResidualStrength"), String(strength.c_str()));
    rating.Set(String("MonitorsToTest"), String(from.c_str()));
    rating.Set(String("Body"), String(values_.c_str()));
    // Body and MonitorValues carry the same list; MonitorsToTest names the sender, which is where
    // a re-test goes, so a rating from Community itself is refused below.
    rating.Set(String("MonitorValues"), String(values_.c_str()));
    return rating;
  }
  void Answer(const std::vector<std::pair<std::string, std::string>>& scores) {
    // The test service answers the community request with this serialized list of scores per
    // label.
    service_.Set("community", Serialized(scores));
  }
  // The re-test outcome rows ("Community|(RETEST)|...").
  Lines RetestRows() const {
    Lines rows;
    for (const std::string& row : LogTexts(home_.Read("KestrelwardMonitoring.kwl"))) {
      if (row.rfind("Community|(RETEST)|", 0) == 0) rows.push_back(row);
    }
    return rows;
  }
  std::string Trace(const Exception& e) const { return StdText(e.StackTrace(String(","))); }

  TemporaryDirectory home_{true};
  ServicePeer service_;
  TestSystemMonitor system_;
  std::string file_;
  std::string values_;
};

TEST_F(CommunityMonitorTest, OnlyRatingsAbove003AreSentWithTheFieldsInOrder) {
  service_.Configure(home_);
  Answer({});
  struct Case {
    const char* strength;
    size_t posts;
  };
  size_t expected = 0;
  // The threshold is strict: 0.03 is not sent but 0.0301 is, and a (RETEST) strength is never
  // sent; the expected number of posts grows by each case's count.
  for (const Case& c : {Case{"0.03", 0}, Case{"(RETEST)", 0}, Case{"0.0301", 1}, Case{"5", 1}}) {
    Message rating = Rating(c.strength);
    system_.DeliverMessage(rating);
    expected += c.posts;
    ASSERT_EQ(service_.Requests().size(), expected) << c.strength;
  }
  for (const std::string& request : service_.Requests()) {
    // Every request goes to the same path, with the form fields in this order.
    EXPECT_EQ(ServicePeer::Field(request, "path"), "/Lanthor/community.asp");
    EXPECT_EQ(ServicePeer::FormNames(request),
              (std::vector<std::string>{"ReqType", "Data", "ProdVer", "RequestVer"}));
    EXPECT_NE(request.find("[\"ReqType\", \"Lookup\"]"), std::string::npos);
    EXPECT_NE(request.find("[\"ProdVer\", \"Kestrelward Lanthor v."), std::string::npos);
    EXPECT_NE(request.find("[\"RequestVer\", \"1.0\"]"), std::string::npos);
  }
  // Every rating, sent or not, came back as a re-test of every value.
  EXPECT_EQ(RetestRows().size(), 4u);
}

TEST_F(CommunityMonitorTest, ScoresAbove2001ReactTheRestIsRetested) {
  service_.Configure(home_);
  struct Case {
    std::vector<std::pair<std::string, std::string>> scores;
    bool quarantined;
  };
  // Only a score strictly above 2.001 for a value's own label quarantines it; an unparsable score,
  // a score for another label or an empty answer leaves the file in place.
  const Case cases[] = {
      {{{"Windows Folder", "2.001"}}, false},
      {{{"Windows Folder", "2.0011"}}, true},
      {{{"Windows Folder", "many"}}, false},
      {{{"Some Other", "9"}}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    // The file is written again each round, because a quarantine removes it.
    home_.Write("watched.exe", "x");
    Answer(c.scores);
    Message rating = Rating("0.5");
    system_.DeliverMessage(rating);
    EXPECT_EQ(!fs::exists(file_), c.quarantined) << Serialized(c.scores);
  }
}

TEST_F(CommunityMonitorTest, AHandledValueIsLoggedWithTheRetestOfTheOthers) {
  service_.Configure(home_);
  // The registry reaction is not supported ("Failed_NotImpl"): it re-tests.
  Answer({{"Windows Folder", "3.0"}, {"Autorun Registry", "3.0"}});
  Message rating = Rating("0.5");
  system_.DeliverMessage(rating);
  // The folder value was handled, so its file is gone.
  EXPECT_FALSE(fs::exists(file_));
  const Lines rows = RetestRows();
  ASSERT_EQ(rows.size(), 1u);
  const std::string handled = Serialized({{"Windows Folder", file_}});
  // The row holds the full values first, then only the handled ones.
  EXPECT_NE(rows[0].find("|" + values_ + "|" + handled + "|"), std::string::npos) << rows[0];
  // The number after "(RETEST)" is the aggregation monitor's new rating.
  const std::string rest = rows[0].substr(std::string("Community|(RETEST)|").size());
  EXPECT_EQ(rest.substr(0, rest.find('|')),
            StdText(Double::ToString(system_.Held<AggregationMonitor>("Aggregation").GetLastResidual())));
}

TEST_F(CommunityMonitorTest, WhenEverythingWasHandledTheRetestRatesZero) {
  values_ = Serialized({{"Windows Folder", file_}});
  service_.Configure(home_);
  Answer({{"Windows Folder", "3.0"}});
  Message rating = Rating("0.5");
  system_.DeliverMessage(rating);
  EXPECT_FALSE(fs::exists(file_));
  const Lines rows = RetestRows();
  ASSERT_EQ(rows.size(), 1u);
  // With no value left, the re-test rates 0, and the row is still logged.
  EXPECT_EQ(rows[0].rfind("Community|(RETEST)|0|", 0), 0u) << rows[0];
}

TEST_F(CommunityMonitorTest, WithoutAServiceNothingIsSentAndEverythingIsRetested) {
  Message rating = Rating("0.5");
  system_.DeliverMessage(rating);
  // Without a configured service no request is made, yet the rating is still re-tested.
  EXPECT_TRUE(service_.Requests().empty());
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_EQ(RetestRows().size(), 1u);
}

TEST_F(CommunityMonitorTest, BadAnswersFailTheLookupAndNothingReacts) {
  service_.Configure(home_, "2");
  struct Case {
    const char* behaviour;
    std::string answer;
    std::string inTrace;
  };
  // Each answer is too long, unparseable, or spoiled by the service's behaviour; an empty inTrace
  // always matches, because finding an empty string returns 0.
  const Case cases[] = {
      {"", std::string(102401, 'x'), "The community's answer is longer than 102400 bytes."},
      {"", "not a list", ""},
      {"", std::string("\x01\x02\xff", 3), ""},
      {"404", "", "Error while retrieving response from community."},
      {"cut", Serialized({{"Windows Folder", "3"}}), "Error while retrieving response from community."},
      {"drip", Serialized({{"Windows Folder", "3"}}), "Error while retrieving response from community."},
      {"no-continue", "", "Error while retrieving response from community."},
  };
  for (const Case& c : cases) {
    // Both keys are set in every round, so one case's behaviour does not carry into the next.
    service_.Set("behaviour", c.behaviour);
    service_.Set("community", c.answer);
    Message rating = Rating("0.5");
    try {
      system_.DeliverMessage(rating);
      ADD_FAILURE() << c.behaviour << " " << c.answer.size();
    } catch (const Exception& e) {
      const std::string trace = Trace(e);
      EXPECT_NE(trace.find("An error has occurred during the community lookup. "), std::string::npos)
          << trace;
      EXPECT_NE(trace.find(c.inTrace), std::string::npos) << trace;
    }
    // A failed lookup quarantines nothing; the check after the loop shows that no re-test row is
    // written either.
    EXPECT_TRUE(fs::exists(file_)) << c.behaviour;
  }
  EXPECT_TRUE(RetestRows().empty());
}

TEST_F(CommunityMonitorTest, TheTransportFailureKeepsItsKindAndCause) {
  AttributeList settings;
  settings.Add(String("Community Service"), String("http://127.0.0.1:1"));
  ServicePeer::WriteConfiguration(home_, settings);
  Message rating = Rating("0.5");
  try {
    system_.DeliverMessage(rating);
    FAIL();
  } catch (const Exception& e) {
    // The delivered exception wraps the lookup failure, which in turn wraps the transport failure.
    const Exception* lookup = e.GetCause();
    ASSERT_NE(lookup, nullptr);
    ASSERT_NE(lookup->GetCause(), nullptr);
    // The monitor's text, then the community IOException with the socket's
    // failure under it.
    const std::string trace = Trace(*lookup);
    EXPECT_NE(trace.find("IOException  -  Error while retrieving response from community.,SocketException"),
              std::string::npos)
        << trace;
  }
}

TEST_F(CommunityMonitorTest, IncompleteRatingsAndRatingsFromItselfFail) {
  service_.Configure(home_);
  Answer({});
  const Message rated = Rating("0.5");
  const AttributeList& all = rated;
  AttributeList without;
  for (int i = 0; i < all.Count(); ++i) {
    // The rating is rebuilt without MonitorValues, so the monitor has nothing to send.
    if (all.Get(i).GetName() != "MonitorValues") without.Add(all.Get(i));
  }
  Message kept(without);
  try {
    system_.DeliverMessage(kept);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(Trace(e).find("NotInitializedException  -  Message to send community not specified."),
              std::string::npos)
        << Trace(e);
  }
  // A rating from the community monitor itself would re-test itself for ever.
  Message own = Rating("0.5", "Community");
  try {
    system_.DeliverMessage(own);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(Trace(e).find("An error has occurred during the community lookup. "), std::string::npos);
    EXPECT_NE(Trace(e).find("would be addressed to itself"), std::string::npos) << Trace(e);
  }
  // Neither failing rating touched the watched file.
  EXPECT_TRUE(fs::exists(file_));
}

}  // namespace
}  // namespace kw
