// The judging part of the tree end to end: a folder leaf and a registry leaf
// report to the aggregation monitor, whose rating the community monitor looks
// up at the test service; the file the service marks as bad is quarantined
// and the rest is re-tested. Cycles are driven by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/File.h"
#include "monitoring/AggregationMonitor.h"
#include "monitoring/CommunityMonitor.h"
#include "monitoring/InformationProviderFactory.h"
#include "monitoring/RegistryAccess.h"
#include "tests/monitoring/MonitorTesting.h"
#include "tests/testing/ServicePeer.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// The registry as a provider: method "Values" lists the key of the
// parameter "Key".
class RegistryProvider : public InformationProvider {
 public:
  RegistryProvider() { SetName(String("Test Registry")); }
  RegistryProvider* Clone() const override { return new RegistryProvider(*this); }
  using InformationProvider::Get;
  List<NewString> Get(const NewString&, const AttributeList& parameters) override {
    return RegistryAccess().GetValues(NewString(parameters.Find(String("Key")).GetValue()));
  }
};

std::string Serialized(const AttributeList& list) {
  return StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(list));
}

class JudgementEndToEndTest : public ::testing::Test {
 protected:
  JudgementEndToEndTest() {
    InformationProviderFactory::Instance().Register(RegistryProvider());
    fs::create_directories(home_.Path() / "watched");
    fs::create_directories(tree_.Path() / "Software" / "Run");
    AttributeList roots;
    roots.Add(String("HKEY_LOCAL_MACHINE"), String(tree_.Path().c_str()));
    home_.Write("KestrelwardRegistryConfig.kwl", Serialized(roots));
    watched_ = (home_.Path() / "watched").string();
  }

  Lines Rows() const { return LogTexts(home_.Read("KestrelwardMonitoring.kwl")); }

  // Builds the tree, runs the baselines, makes one change in each leaf's
  // domain, runs the cycles that report it and rates it; then delivers the
  // rating to the community monitor as a host would.
  void Run() {
    TestSystemMonitor system;
    TestMonitor folder("Windows Folder", "Environment", "Folder Contents", "Aggregation",
                       ParametersText("Directory", watched_.c_str()));
    TestMonitor registry("Autorun Registry", "Test Registry", "Values", "Aggregation",
                         ParametersText("Key", "HKEY_LOCAL_MACHINE\\Software\\Run"));
    InputStream storeIn;
    storeIn.SetDataSource(File(home_.PathOf("KestrelwardPopulation.kwl")));
    OutputStream storeOut;
    storeOut.SetDataSource(File(home_.PathOf("KestrelwardPopulation.kwl")));
    AggregationMonitor judge(NewString("Aggregation"), NewString("Community"), &storeIn, &storeOut);
    CommunityMonitor community(NewString("Community"), NewString("System"));
    system.Add(&folder);
    system.Add(&registry);
    system.Add(&judge);
    system.Add(&community);
    TestMonitor& heldFolder = system.Held<TestMonitor>("Windows Folder");
    TestMonitor& heldRegistry = system.Held<TestMonitor>("Autorun Registry");
    AggregationMonitor& heldJudge = system.Held<AggregationMonitor>("Aggregation");

    heldFolder.DoJob();
    heldRegistry.DoJob();
    home_.Write("watched/dropper.exe", "MZ");
    tree_.Write("Software/Run/dropper", "/tmp/dropper.exe");
    heldFolder.DoJob();
    heldRegistry.DoJob();
    // The values as reported (the cycle's ageing may empty them after it
    // has logged them).
    const AttributeList values = heldJudge.GetMonitorValues();
    heldJudge.DoJob();

    // The rating row carries the reported values.
    ASSERT_EQ(values.Count(), 2);
    EXPECT_EQ(StdText(values.Find(String("Windows Folder")).GetValue()), watched_ + "/dropper.exe");
    EXPECT_EQ(StdText(values.Find(String("Autorun Registry")).GetValue()), "dropper=/tmp/dropper.exe");
    const std::string valuesText = Serialized(values);
    const Lines rows = Rows();
    const std::string rated = "Aggregation||" + StdText(Vector(heldJudge.GetLastResidual()).ToString()) +
                              "|" + valuesText + "||";
    EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                           [&](const std::string& row) { return row.rfind(rated, 0) == 0; }),
              rows.end())
        << rated;

    Message rating;
    rating.Set(String("From"), String("Aggregation"));
    rating.Set(String("To"), String("Community"));
    rating.Set(String("ResidualStrength"), String("0.75"));
    rating.Set(String("MonitorsToTest"), String("Aggregation"));
    rating.Set(String("Body"), String(valuesText.c_str()));
    rating.Set(String("MonitorValues"), String(valuesText.c_str()));
    system.DeliverMessage(rating);
  }
  // The re-test outcome rows.
  Lines RetestRows() const {
    Lines found;
    for (const std::string& row : Rows()) {
      if (row.rfind("Community|(RETEST)|", 0) == 0) found.push_back(row);
    }
    return found;
  }

  TemporaryDirectory home_{true};
  TemporaryDirectory tree_;
  ServicePeer service_;
  std::string watched_;
};

TEST_F(JudgementEndToEndTest, TheFileTheCommunityMarksIsQuarantinedAndTheRestRetested) {
  service_.Configure(home_);
  AttributeList scores;
  scores.Add(String("Windows Folder"), String("3.0"));
  scores.Add(String("Autorun Registry"), String("0.5"));
  service_.Set("community", Serialized(scores));
  Run();

  EXPECT_FALSE(fs::exists(home_.Path() / "watched" / "dropper.exe"));
  const Lines retests = RetestRows();
  ASSERT_EQ(retests.size(), 1u);
  AttributeList handled;
  handled.Add(String("Windows Folder"), String((watched_ + "/dropper.exe").c_str()));
  const std::string rest = retests[0].substr(std::string("Community|(RETEST)|").size());
  const std::string strength = rest.substr(0, rest.find('|'));
  EXPECT_FALSE(strength.empty());
  EXPECT_EQ(strength.find_first_not_of("0123456789.e-+"), std::string::npos) << strength;
  EXPECT_NE(retests[0].find("|" + Serialized(handled) + "|"), std::string::npos) << retests[0];

  const Lines requests = service_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(ServicePeer::Field(requests[0], "path"), "/Lanthor/community.asp");
  EXPECT_EQ(ServicePeer::FormNames(requests[0]),
            (Lines{"ReqType", "Data", "ProdVer", "RequestVer"}));
}

TEST_F(JudgementEndToEndTest, WithoutAServiceNothingIsSentOrQuarantined) {
  AttributeList scores;
  scores.Add(String("Windows Folder"), String("3.0"));
  service_.Set("community", Serialized(scores));
  Run();
  EXPECT_TRUE(fs::exists(home_.Path() / "watched" / "dropper.exe"));
  EXPECT_TRUE(service_.Requests().empty());
  EXPECT_EQ(RetestRows().size(), 1u);
}

}  // namespace
}  // namespace kw
