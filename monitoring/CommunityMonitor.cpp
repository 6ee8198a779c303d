/*
 * Answers ratings sent to this monitor. Lookup reads the rating and the monitor values from the
 * message and queries the community service only when the rating is high enough and the service is
 * configured. It returns a copy of the message with the answer under kResponseKey. ProcessResponse
 * splits the values into those a reaction handled and those to re-test. RequestRetest sends the
 * re-test to the sender and a copy to the system monitor. The service's scores and all the value
 * lists pass through one default parser, so text written here is read back the same way.
 */
#include "monitoring/CommunityMonitor.h"

#include <chrono>

#include "foundation/Double.h"
#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "net/HTTPStream.h"
#include "net/ServiceConfig.h"
#include "serialization/ParserFactory.h"

namespace kw {

namespace {

constexpr const char* kLookupFailure = "An error has occurred during the community lookup. ";

const SerializationParser& DefaultParser() { return ParserFactory::ParserOrDefault(nullptr); }

}  // namespace

// Only the name and the upstream monitor are set; the other three Monitor arguments are empty.
CommunityMonitor::CommunityMonitor(const NewString& name, const NewString& upstreamMonitor)
    : Monitor(name, NewString(), NewString(), upstreamMonitor, NewString()) {}

// A failure of any type leaves as an Exception with the lookup prefix. Only an Exception keeps its
// cause.
void CommunityMonitor::HandleMessage(Message& message) {
  try {
    Message result = Lookup(message);
    ProcessResponse(result);
  } catch (const Exception& failure) {
    Exception reported{String(kLookupFailure)};
    reported += failure;
    throw reported;
  } catch (...) {
    throw Exception(String(kLookupFailure));
  }
}

FormData CommunityMonitor::BuildRequest(const String& monitorValues) const {
  FormData form;
  form.AddField(String("ReqType"), String("Lookup"));
  form.AddField(String("Data"), monitorValues);
  form.AddField(String("ProdVer"), EnvironmentInformationProvider::GetVersionText(true));
  form.AddField(String("RequestVer"), String("1.0"));
  return form;
}

// A message that lacks either key fails before any traffic, with a NotInitializedException whose
// cause is the failed Get.
Message CommunityMonitor::Lookup(const Message& message) {
  String strength;
  String monitorValues;
  try {
    strength = message.Get(String(Message::kResidualStrength));
    monitorValues = message.Get(String("MonitorValues"));
  } catch (const Exception& failure) {
    NotInitializedException missing(String("Message to send community not specified."));
    missing += failure;
    throw missing;
  }
  String response;
  // The test is strict: a rating of exactly 0.03 makes no lookup, and the response stays empty.
  if (Double(strength) > kLookupThreshold) {
    // Nothing leaves the host unless a community service is configured.
    const ServiceConfig services = ServiceConfig::Load();
    if (services.HasService(ServiceConfig::kCommunityService)) {
      response = Exchange(BuildRequest(monitorValues));
    }
  }
  Message result(message);
  result.Set(String(kResponseKey), response);
  return result;
}

// The configuration is loaded again here. The deadline is set before the post, so one time limit
// covers both sending and reading.
String CommunityMonitor::Exchange(const FormData& form) const {
  const ServiceConfig services = ServiceConfig::Load();
  const URL page = services.ServiceURL(ServiceConfig::kCommunityService, kCommunityPath);
  const uint32_t seconds = services.GetTimeoutSeconds();
  try {
    HTTPStream stream(page);
    stream.SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
    stream.Post(form);
    // One byte beyond the limit tells an answer at the limit from a longer one.
    const Buffer answer = stream.Read(kResponseLimit + 1);
    // With the limit at 102400, a read may return up to 102401 bytes. Getting 102401 throws, and
    // the catch below wraps that error under the retrieval message.
    if (answer.Length() > kResponseLimit) {
      TextBuilder text;
      text.Add("The community's answer is longer than ").AddNumber(kResponseLimit).Add(" bytes.");
      throw IOException(text.ToString());
    }
    return String(answer);
  } catch (const Exception& failure) {
    IOException retrieval(String("Error while retrieving response from community."));
    retrieval += failure;
    throw retrieval;
  } catch (...) {
    throw IOException(String("Unspecified error while retrieving response from community."));
  }
}

void CommunityMonitor::ProcessResponse(Message& result) {
  // Both parsed before anything reacts: a malformed answer changes nothing.
  // No lookup (an empty answer) scores nothing.
  const String answer = result.Get(String(kResponseKey));
  const AttributeList response =
      answer.NotEmpty() ? DefaultParser().ReadAttributeList(answer) : AttributeList();
  const AttributeList values = DefaultParser().ReadAttributeList(result.Get(String("MonitorValues")));
  List<NewString> retest;
  AttributeList handled;
  // A name absent from the answer scores 0. React runs only when the score is above 2.001, so a
  // score of exactly 2.001 goes to re-test. A value is handled only when its reaction also
  // succeeds.
  for (int i = 0; i < values.Count(); ++i) {
    const Attribute& value = values.Get(i);
    const String& name = value.GetName();
    double score = 0.0;
    if (response.Contains(name)) score = Double(response.Find(name).GetValue());
    if (score > kReactionThreshold && React(name, value.GetValue())) {
      handled.Add(name, value.GetValue());
    } else {
      retest.Append(NewString(name));
    }
  }
  RequestRetest(result, retest, handled);
}

// The reaction is read from the same message after delivery. Only a kSuccessOrFailure of exactly
// "Success" counts; a missing field is a failure.
bool CommunityMonitor::React(const String& monitor, const String& value) {
  AttributeList reported;
  reported.Add(monitor, value);
  Message reaction = ConstructMessage(NewString("(REACT)"),
                                      NewString(DefaultParser().WriteAttributeList(reported)),
                                      GetSystemMonitorName());
  reaction.Set(String(Message::kMonitor), monitor);
  reaction.Set(String(Message::kDescription), value);
  DeliverMessage(reaction);
  return reaction.GetOrEmpty(String(Message::kSuccessOrFailure)) == "Success";
}

void CommunityMonitor::RequestRetest(const Message& result, const List<NewString>& retest,
                                     const AttributeList& handled) {
  // The reply carries "(RETEST)" in place of a strength, the names to re-test, and the handled
  // values serialized into its description.
  Message reply = result.Reply();
  reply.Set(String(Message::kResidualStrength), String("(RETEST)"));
  reply.Set(String(Message::kMonitorsToTest), JoinItems(retest));
  reply.Set(String(Message::kDescription), DefaultParser().WriteAttributeList(handled));
  // A rating from this monitor itself would bring the re-test back here, and
  // that one back again, without end.
  const String name = GetName();
  if (reply.Get(String(Message::kTo)) == name) {
    TextBuilder text;
    text.Add("A re-test requested by community monitor '").Add(name)
        .Add("' would be addressed to itself.");
    throw InvalidArgumentException(text.ToString());
  }
  DeliverMessage(reply);
  // The re-test is delivered first, so the copy the system monitor receives already carries its
  // outcome.
  Message outcome = reply.Redirect(GetSystemMonitorName());
  DeliverMessage(outcome);
}

}  // namespace kw
