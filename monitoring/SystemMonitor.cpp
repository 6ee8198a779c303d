#include "monitoring/SystemMonitor.h"

#include <utility>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "foundation/Time.h"
#include "host/File.h"
#include "learning/Vector.h"
#include "monitoring/MessageKeys.h"
#include "net/SMTPClient.h"
#include "net/SMTPRequest.h"
#include "net/URL.h"
#include "net/WinsockSocketImpl.h"
#include "serialization/ParserFactory.h"

namespace kw {

namespace {

const char kSystemName[] = "System";
const char kEmailKind[] = "\x01";

ObjectList Strength(double value) {
  ObjectList strengths;
  const Vector vector(value);
  strengths.Add(&vector);
  return strengths;
}

String Text(std::initializer_list<String> pieces) {
  TextBuilder text;
  for (const String& piece : pieces) text.Add(piece);
  return text.ToString();
}

}  // namespace

SystemMonitor::SystemMonitor()
    : monitoringLog_(File(ActivityLog::MakeLogPath(String("KestrelwardMonitoring")))) {
  SetName(String(kSystemName));
  SetSystemMonitor(this);  // its own event-log lines go through itself
  try {
    const AttributeList configuration = LoadSMTPConfig();
    dataRecord_.SetDataSource(
        File(ActivityLog::MakeLogPath(configuration.Find(String("Record NN Data To")).GetValue())));
  } catch (...) {
    // Without a configuration there is no data record stream.
  }
  activations_.SetDataSource(File(ActivityLog::MakeLogPath(String("KestrelwardActivationsN2"))));
  SendRefreshMarker();
}

SystemMonitor::SystemMonitor(const SystemMonitor& other)
    : Monitor(other),
      subMonitors_(other.subMonitors_),
      dataRecord_(other.dataRecord_),
      monitoringLog_(other.monitoringLog_),
      activations_(other.activations_),
      quarantine_(other.quarantine_),
      restartPeriod_(other.restartPeriod_),
      restartHook_(other.restartHook_) {
  AdoptSubMonitors();
}

SystemMonitor& SystemMonitor::operator=(const SystemMonitor& other) {
  if (this != &other) {
    Monitor::operator=(other);
    subMonitors_ = other.subMonitors_;
    dataRecord_ = other.dataRecord_;
    monitoringLog_ = other.monitoringLog_;
    activations_ = other.activations_;
    quarantine_ = other.quarantine_;
    restartPeriod_ = other.restartPeriod_;
    restartHook_ = other.restartHook_;
    AdoptSubMonitors();
  }
  return *this;
}

SystemMonitor::~SystemMonitor() {
  Shutdown();  // its cycle would start sub-monitors again
  for (int i = 0; i < subMonitors_.Count(); ++i) {
    try {
      SubMonitor(i).Stop();
    } catch (...) {
      // Its own destructor stops it by force.
    }
  }
}

void SystemMonitor::AdoptSubMonitors() {
  SetSystemMonitor(this);
  for (int i = 0; i < subMonitors_.Count(); ++i) SubMonitor(i).SetSystemMonitor(this);
}

Monitor& SystemMonitor::SubMonitor(int index) const {
  return *static_cast<Monitor*>(subMonitors_[index]);
}

void SystemMonitor::LogFailure(const char* text, const Exception* failure) {
  LogToEventLog(failure == nullptr ? NewString(text)
                                   : NewString(String(text) + failure->StackTrace(String(","))));
}

void SystemMonitor::SendRefreshMarker() {
  Message marker =
      ConstructMessage(Strength(0.0), NewString("Begin Session Refresh."), GetName());
  HandleMessage(marker);
}

void SystemMonitor::Add(const Monitor* monitor) {
  const String& name = monitor->Serializable::GetName();
  if (!name.NotEmpty()) {
    throw NotInitializedException(
        String("An error has ocurred during a call to SystemMonitor::Add(). A caller has "
               "attempted to add a monitor with no name."));
  }
  if (IsRunning()) {
    throw InvalidStateException(Text({String("SystemMonitor::Add() cannot add monitor '"), name,
                                      String("' while the system monitor runs.")}));
  }
  auto* stored = static_cast<Monitor*>(subMonitors_.Add(monitor, true));
  stored->SetSystemMonitor(this);
}

List<NewString> SystemMonitor::GetMonitorNames() const {
  List<NewString> names(Room{static_cast<unsigned>(subMonitors_.Count())});
  for (int i = 0; i < subMonitors_.Count(); ++i) {
    names.Append(NewString(subMonitors_[i]->GetName()));
  }
  return names;
}

const Monitor* SystemMonitor::FindMonitor(const String& name) const {
  const int index = subMonitors_.IndexOf(name);
  return index < 0 ? nullptr : &SubMonitor(index);
}

void SystemMonitor::Start() {
  const String failureText = Text({String("Error occurred while starting monitor '"),
                                   Serializable::GetName(),
                                   String("' during a call to SystemMonitor::Start().")});
  try {
    started_.store(true);
    stopping_.store(false);
    StartSubMonitors();
    if (!IsRunning()) {
      const String name = Serializable::GetName();
      LogToEventLog(Text({String("Starting system monitor '"), name, String(".'")}));
      Job::Start();
      LogToEventLog(Text({String("System monitor '"), name, String("' started.")}));
    }
  } catch (const Exception& failure) {
    Exception wrapped(failureText);
    wrapped += failure;
    throw wrapped;
  } catch (...) {
    throw Exception(failureText);
  }
}

void SystemMonitor::StartSubMonitors() {
  std::lock_guard<std::mutex> guard(subMonitorGuard_);
  if (stopping_.load()) return;
  int started = 0;
  for (int i = 0; i < subMonitors_.Count(); ++i) {
    Monitor& monitor = SubMonitor(i);
    try {
      if (monitor.IsRunning() || monitor.IsFinished()) continue;
      const String& name = monitor.Serializable::GetName();
      LogToEventLog(Text({String("Monitor '"), name, String("' is not running. Starting it.")}));
      monitor.Start();
      LogToEventLog(Text({String("Monitor '"), name, String("' started.")}));
      ++started;
    } catch (const Exception& failure) {
      LogFailure("Error occurred while starting a sub-monitor during a call to "
                 "SystemMonitor::StartSubMonitors().",
                 &failure);
    } catch (...) {
      LogFailure("Error occurred while starting a sub-monitor during a call to "
                 "SystemMonitor::StartSubMonitors().",
                 nullptr);
    }
  }
  if (started > 0) {
    TextBuilder text;
    text.AddNumber(started).Add(" monitors started.");
    LogToEventLog(NewString(text.ToString()));
  }
}

void SystemMonitor::Stop() {
  if (!started_.exchange(false) && !IsRunning()) return;
  const char stopFailure[] = "Error occurred while stopping monitor. Details, if available, follow.";
  LogToEventLog(NewString("Stopping monitors."));
  std::unique_lock<std::mutex> guard(subMonitorGuard_);
  stopping_.store(true);
  for (int i = 0; i < subMonitors_.Count(); ++i) {
    Monitor& monitor = SubMonitor(i);
    try {
      LogToEventLog(
          Text({String("Stopping monitor '"), monitor.Serializable::GetName(), String(".'")}));
      monitor.Stop();
    } catch (const Exception& failure) {
      LogFailure(stopFailure, &failure);
    } catch (...) {
      LogFailure(stopFailure, nullptr);
    }
  }
  guard.unlock();
  try {
    LogToEventLog(
        Text({String("Stopping system monitor '"), Serializable::GetName(), String(".'")}));
    Job::Stop();
  } catch (const Exception& failure) {
    LogFailure(stopFailure, &failure);
  } catch (...) {
    LogFailure(stopFailure, nullptr);
  }
  LogToEventLog(NewString("Monitors stopped."));
}

void SystemMonitor::DoJob() {
  try {
    StartSubMonitors();
  } catch (const Exception& failure) {
    LogFailure("An error has occurred while trying to start sub-monitors during a "
               "SystemMonitor::DoJob() call. ",
               &failure);
  } catch (...) {
    LogFailure("An error has occurred while trying to start sub-monitors during a "
               "SystemMonitor::DoJob() call. ",
               nullptr);
  }
  // The lifetime of the Serializable side: the job's own record restarts
  // with every cycle.
  const int64_t age = Time().GetSeconds() - Serializable::GetCreated().GetSeconds();
  if (age <= restartPeriod_) return;
  try {
    Restart();
  } catch (const Exception& failure) {
    LogFailure("An error has occurred while trying to stop sub-monitors during a "
               "SystemMonitor::DoJob() call. ",
               &failure);
  } catch (...) {
    LogFailure("An error has occurred while trying to stop sub-monitors during a "
               "SystemMonitor::DoJob() call. ",
               nullptr);
  }
}

void SystemMonitor::Restart() {
  Message announcement =
      ConstructMessage(Strength(0.99), NewString("Signalling scheduled re-start"), GetName());
  DeliverMessage(announcement);
  // Each sub-monitor ends its cycle and saves what it holds before the
  // process goes; then every row is put on disk.
  Stop();
  ActivityLog::SyncAll();
  if (restartHook_) restartHook_();
  Job::RestartProcess();
}

void SystemMonitor::RouteMessage(Message& message) {
  const char failureText[] = "Error during a call to SystemMonitor::RouteMessage().";
  Monitor* recipient = nullptr;
  try {
    recipient = static_cast<Monitor*>(
        subMonitors_.Find(MessageKeys::ValueOf(message, MessageKeys::Get().to)));
  } catch (const ItemNotFoundException& failure) {
    ItemNotFoundException undeliverable(String(failureText) + String("Message undeliverable."));
    undeliverable += failure;
    throw undeliverable;
  }
  try {
    recipient->DeliverMessage(message);
  } catch (const Exception& failure) {
    Exception wrapped{String(failureText)};
    wrapped += failure;
    throw wrapped;
  } catch (...) {
    throw Exception(String(failureText));
  }
}

void SystemMonitor::HandleMessage(Message& message) {
  const MessageKeys& keys = MessageKeys::Get();
  const String* kind = nullptr;
  try {
    kind = &MessageKeys::ValueOf(message, keys.residualStrength);
  } catch (ItemNotFoundException& failure) {
    failure += NotInitializedException(String("Event type not found in message."));
    throw;
  }
  // The kind as it arrived: the actions below may change the message.
  const bool info = *kind == "(INFO)";
  const bool react = *kind == "(REACT)";
  const bool email = *kind == kEmailKind;
  if (react) HandleReactionRequest(message);
  if (!info && !react) {
    static const String log("Log");
    message.Set(keys.action, log);
    PerformMessageAction(message);
  }
  if (email && ShouldSendEmail(message)) {
    message.Set(keys.action, String("Send Email"));
    PerformMessageAction(message);
  } else if (info) {
    message.Set(keys.action, String("EventLog"));
    PerformMessageAction(message);
  }
}

void SystemMonitor::HandleReactionRequest(Message& message) {
  message.Set(String(Message::kAction), String("React"));
  const char* outcome = "Success";
  String cause;
  try {
    PerformMessageAction(message);
  } catch (const NotImplementedException& failure) {
    outcome = "Failed_NotImpl";
    cause = failure.StackTrace(String(","));
  } catch (const Exception& failure) {
    outcome = "Failed_UnkErr";
    cause = failure.StackTrace(String(","));
  } catch (...) {
    outcome = "Failed_UnkErr";
    cause = String("Unidentified error.");
  }
  message.Set(String(Message::kSuccessOrFailure), String(outcome));
  if (!cause.NotEmpty()) return;
  try {
    LogToEventLog(Text({String("Reaction requested by '"), message.GetOrEmpty(String(Message::kFrom)),
                        String("' for monitor '"), message.GetOrEmpty(String(Message::kMonitor)),
                        String("' failed (") + String(outcome) + String("): "), cause}));
  } catch (...) {
    // The outcome is on the message; the event log is only a trace of it.
  }
}

void SystemMonitor::PerformMessageAction(Message& message) {
  const String* action = nullptr;
  try {
    action = &MessageKeys::ValueOf(message, MessageKeys::Get().action);
  } catch (const Exception& failure) {
    NotInitializedException missing(String("Message is not actionable in SystemMonitor."));
    missing += failure;
    throw missing;
  }
  if (*action == "Log") {
    LogData(message);
  } else if (*action == "EventLog") {
    WriteEventLog(message);
  } else if (*action == "Send Email") {
    SendEmail(message);
  } else if (*action == "React") {
    HandleReaction(message);
  } else {
    throw NotImplementedException(
        Text({String("Error occurred during a call to PerformMessageAction. Message action '"),
              *action, String("' is not supported in SystemMonitor.")}));
  }
}

void SystemMonitor::LogData(Message& message) {
  try {
    const MessageKeys& keys = MessageKeys::Get();
    const String& body = MessageKeys::ValueOrEmpty(message, keys.body);
    if (!body.NotEmpty()) return;
    const String* const fields[] = {&MessageKeys::ValueOrEmpty(message, keys.from),
                                    &MessageKeys::ValueOrEmpty(message, keys.originalStrength),
                                    &MessageKeys::ValueOrEmpty(message, keys.residualStrength),
                                    &body,
                                    &MessageKeys::ValueOrEmpty(message, keys.description),
                                    &MessageKeys::ValueOrEmpty(message, keys.inputOutputVector)};
    size_t length = 6;
    for (const String* field : fields) length += static_cast<size_t>(field->Length());
    TextBuilder row(length);
    for (const String* const& field : fields) {
      if (&field != fields) row.Add('|');
      row.Add(*field);
    }
    monitoringLog_.WriteLine(row.ToString());
  } catch (const Exception& failure) {
    LogToEventLog(Text({String("Error detected during logging in monitor '"),
                        Serializable::GetName(), String("'"), String(". Stack trace follows:"),
                        failure.StackTrace(String(","))}));
  } catch (...) {
    LogToEventLog(Text({String("Error detected during logging in monitor '"),
                        Serializable::GetName(), String("'"),
                        String(". Unidentified internal error.")}));
  }
}

void SystemMonitor::WriteEventLog(Message& message) {
  String from;
  String description;
  try {
    from = message.Get(String(Message::kFrom));
    description = message.Get(String(Message::kDescription));
  } catch (const Exception& failure) {
    NotInitializedException missing(String("Log text for event log is missing in SystemMonitor."));
    missing += failure;
    throw missing;
  }
  // A line that cannot be written is reported on standard error and counted;
  // monitoring goes on.
  ActivityLog().WriteLineOrCount(
      Text({String("Monitor "), from, String(" reports: "), description}));
}

AttributeList SystemMonitor::LoadSMTPConfig() {
  try {
    File configuration(ActivityLog::MakeLogPath(String("KestrelwardSMTPConfig")));
    const String text(configuration.ReadAll());
    return ParserFactory::ParserOrDefault(nullptr).ReadAttributeList(text);
  } catch (const Exception& failure) {
    IOException wrapped(String("Error loading SMTP configuration options"));
    wrapped += failure;
    throw wrapped;
  } catch (...) {
    throw IOException(String("Error loading SMTP configuration options"));
  }
}

namespace {

const char kAlertSubject[] = "Lanthor System Activity Alert for Host: %h";
const char kAlertTemplate[] =
    "Hello,\r\n\r\nThis is the Kestrelward Lanthor Agent running on host %h. I have detected "
    "suspicious activity on this computer that requires your prompt review. The activity below "
    "contributed to this alert:\r\n\r\n\t%d\r\n\r\nA prompt review of this activity is highly "
    "recommended.";

// text with every CR written as "\r" and every LF as "\n", so that observed
// names cannot add lines of their own to a mail.
String WithoutLineBreaks(const String& text) {
  return text.Replace(String("\r"), String("\\r"), true).Replace(String("\n"), String("\\n"), true);
}

// The recipients of a "a@x;b@y" text, blanks around each dropped.
List<NewString> Recipients(const String& text) {
  List<NewString> recipients;
  for (const NewString& piece : NewString(text).Split(NewString(";"))) {
    unsigned first = 0;
    unsigned end = piece.Count();
    while (first < end && piece.Data()[first] == ' ') ++first;
    while (end > first && piece.Data()[end - 1] == ' ') --end;
    if (end > first) recipients.Append(piece.SubString(first, end - first));
  }
  return recipients;
}

// "smtp://" + server, with the mail port when the setting names none.
URL MailServer(const String& server) {
  TextBuilder location;
  location.Add("smtp://").Add(server);
  if (!server.Contains(':')) location.Add(":25");
  return URL(location.ToString());
}

}  // namespace

void SystemMonitor::SendEmail(Message& message) {
  String body;
  try {
    message.Get(String(Message::kFrom));
    body = message.Get(String(Message::kBody));
  } catch (const Exception& failure) {
    NotInitializedException missing(String("Message is not actionable in SystemMonitor."));
    missing += failure;
    throw missing;
  }
  String recipientsText;
  String server;
  List<NewString> recipients;
  try {
    const AttributeList configuration = LoadSMTPConfig();
    recipientsText = configuration.Find(String("Send Alerts To")).GetValue();
    server = configuration.Find(String("SMTP Server")).GetValue();
    recipients = Recipients(recipientsText);
    if (recipients.IsEmpty() || !server.NotEmpty()) {
      throw IOException(String("No recipients or no mail server are configured."));
    }
  } catch (const Exception& failure) {
    IOException unconfigured(String("Email alerts are not configured"));
    unconfigured += failure;
    throw unconfigured;
  } catch (...) {
    throw IOException(String("Email alerts are not configured"));
  }
  try {
    const String host =
        WithoutLineBreaks(WinsockSocketImpl().GetHostInfo().Get(0).GetName());
    const String activity =
        WithoutLineBreaks(body).Replace(String(";"), String("\r\n\t"), true);
    SMTPRequest mail;
    mail.SetFrom(recipientsText);
    mail.SetTo(recipientsText);
    mail.SetSubject(String(kAlertSubject).Replace(String("%h"), host, true));
    mail.SetBody(String(kAlertTemplate)
                     .Replace(String("%h"), host, true)
                     .Replace(String("%d"), activity, true));
    // The headers keep the recipients text; the envelope names each one.
    mail.SetEnvelopeSender(*recipients.begin());
    mail.SetEnvelopeRecipients(recipients);
    SMTPClient client;
    client.Connect(MailServer(server));
    client.Transact(mail);
  } catch (const Exception& failure) {
    IOException unsent(String("Error encountered while attempting to send email"));
    unsent += failure;
    LogToEventLog(NewString(String("Alert mail not sent: ") + unsent.StackTrace(String(","))));
    throw unsent;
  } catch (...) {
    LogToEventLog(NewString("Alert mail not sent: Unrecognized error while attempting to send email"));
    throw IOException(String("Unrecognized error while attempting to send email"));
  }
}

void SystemMonitor::HandleReaction(Message& message) {
  String monitor;
  String description;
  try {
    monitor = message.Get(String(Message::kMonitor));
    description = message.Get(String(Message::kDescription));
  } catch (const Exception& failure) {
    NotInitializedException missing(String("Reaction description is incomplete in SystemMonitor."));
    missing += failure;
    throw missing;
  }
  if (monitor == "Windows Folder") {
    // The description is one path, whatever it holds.
    quarantine_.QuarantineFile(description);
    return;
  }
  throw NotImplementedException(Text({String("Error detected during a call to HandleReaction."),
                                      String(". Reaction for monitor '"), monitor,
                                      String("' is not defined.")}));
}

}  // namespace kw
