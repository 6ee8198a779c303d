/*
 * Runs a monitor's comparison cycles. Each DoJob takes the cycle turn, sends the baseline framing
 * when not yet baselined, asks the provider for the current items, swaps them into the guarded
 * item list and sends the added and removed items through DeliverMessage. The state is split
 * across locks: itemsLock_ guards the item list, cycleLock_ with cycleFree_ lets one cycle run at
 * a time, recordLock_ guards the status record, and watcherLock_ orders watcher starts against
 * stops. Cycle failures are recorded, wrapped with the monitor's name and rethrown; turn timeouts
 * and watcher-driven cycles end in the event log instead.
 */
#include "monitoring/Monitor.h"

#include <chrono>
#include <climits>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/RandomGenerator.h"
#include "foundation/TextBuilder.h"
#include "foundation/Time.h"
#include "learning/Vector.h"
#include "monitoring/FolderWatcher.h"
#include "monitoring/InformationProviderFactory.h"
#include "monitoring/MessageKeys.h"
#include "monitoring/SystemMonitor.h"
#include "serialization/Attribute.h"

namespace kw {

namespace {

const char kSeparator[] = " * ";

// An item whose Data is null reads as the empty text, so a null pointer never reaches string_view.
std::string_view View(const NewString& text) {
  return std::string_view(text.Data() == nullptr ? "" : text.Data(), text.Count());
}

// The hashes of a list's items, in the list's order.
std::vector<size_t> HashesOf(const List<NewString>& items) {
  std::vector<size_t> hashes;
  hashes.reserve(items.Count());
  // Hashes are taken over the text views, so ItemSet and Difference compare items by content; both
  // lists must be hashed with this same hasher, since Contains compares stored hashes with the
  // probe hash.
  const std::hash<std::string_view> hash;
  for (const NewString& item : items) hashes.push_back(hash(View(item)));
  return hashes;
}

// The items of a list for membership questions: an open-addressing table of
// the items' positions, at most half full, built from hashes made once.
class ItemSet {
 public:
  ItemSet(const List<NewString>& items, const std::vector<size_t>& hashes)
      : items_(items), hashes_(hashes) {
    // Capacity is the smallest power of two, at least 16, that is at least twice the item count: 5
    // items give 16, 9 give 32 (16 < 18). The power of two lets mask_ replace a modulo, and the
    // free half means every probe run ends at an empty slot.
    size_t capacity = 16;
    while (capacity < 2 * hashes.size()) capacity *= 2;
    slots_.assign(capacity, kEmpty);
    mask_ = capacity - 1;
    for (unsigned i = 0; i < hashes.size(); ++i) {
      // Linear probing: a taken slot passes to the next one, wrapping through the mask; duplicate
      // items each take their own slot.
      size_t slot = hashes[i] & mask_;
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
      slots_[slot] = i;
    }
  }

  bool Contains(const NewString& item, size_t hash) const {
    // A probe stops at the first empty slot; the stored hash is compared before the text, so most
    // mismatches skip the text comparison.
    for (size_t slot = hash & mask_; slots_[slot] != kEmpty; slot = (slot + 1) & mask_) {
      const unsigned i = slots_[slot];
      if (hashes_[i] == hash && View(items_.begin()[i]) == View(item)) return true;
    }
    return false;
  }

 private:
  static constexpr unsigned kEmpty = UINT_MAX;
  // Held by reference: an ItemSet must not outlive, or see changes to, the list and hashes it was
  // built from, since slots hold positions into them.
  const List<NewString>& items_;
  const std::vector<size_t>& hashes_;
  std::vector<unsigned> slots_;
  size_t mask_ = 0;
};

// The items of left, in order and with their duplicates, that right lacks
// (the list difference, through a hash of right).
List<NewString> Difference(const List<NewString>& left, const std::vector<size_t>& leftHashes,
                           const ItemSet& right) {
  List<NewString> result;
  // Each left item is kept once per occurrence when right lacks it, and dropped every time when
  // right has it: left a,b,b,c against right b gives a,c.
  for (unsigned i = 0; i < left.Count(); ++i) {
    const NewString& item = left.begin()[i];
    if (!right.Contains(item, leftHashes[i])) result.Append(item);
  }
  return result;
}

// An object list holding one Vector of length 1 with value.
ObjectList Strength(double value) {
  ObjectList strengths;
  const Vector vector(value);
  strengths.Add(&vector);
  return strengths;
}

// Holds a read or write lock of a ConcurrencyManager until it goes away.
class ReadGuard {
 public:
  // Pairs each lock with its unlock on every exit, including a throw from the guarded code; a lock
  // that throws in the constructor leaves no guard, so no unlock follows.
  explicit ReadGuard(ConcurrencyManager& lock) : lock_(lock) { lock_.ReadLock(); }
  ~ReadGuard() { lock_.ReadUnlock(); }
  ReadGuard(const ReadGuard&) = delete;
  ReadGuard& operator=(const ReadGuard&) = delete;

 private:
  ConcurrencyManager& lock_;
};

class WriteGuard {
 public:
  explicit WriteGuard(ConcurrencyManager& lock) : lock_(lock) { lock_.WriteLock(); }
  ~WriteGuard() { lock_.WriteUnlock(); }
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

 private:
  ConcurrencyManager& lock_;
};

String Quoted(const char* before, const String& name, const char* after) {
  TextBuilder text;
  text.Add(before).Add(name).Add(after);
  return text.ToString();
}

}  // namespace

// Cycles run without end until Stop; SetFolderWatcher later limits them to one.
Monitor::Monitor() { SetRunForever(true); }

Monitor::Monitor(const NewString& name, const NewString& factoryItem, const NewString& method,
                 const NewString& upstreamMonitor, const NewString& parameters)
    : factoryItem_(factoryItem), method_(method), upstream_(upstreamMonitor), parameters_(parameters) {
  SetRunForever(true);
  SetName(name);
}

// The bases are copied first, then CopyFrom copies the members under their own locks; the copy's
// watcher is subscribed to the copy, not to other.
Monitor::Monitor(const Monitor& other)
    : Job(other), Serializable(other), ChangeListener(other) {
  CopyFrom(other);
}

Monitor& Monitor::operator=(const Monitor& other) {
  if (this != &other) {
    SetName(other.Serializable::GetName());
    Job::operator=(other);
    CopyFrom(other);
  }
  return *this;
}

void Monitor::CopyFrom(const Monitor& other) {
  // The atomic is copied by load and store, since std::atomic has no copy assignment.
  baselined_.store(other.baselined_.load());
  factoryItem_ = other.factoryItem_;
  method_ = other.method_;
  upstream_ = other.upstream_;
  parameters_ = other.parameters_;
  // GetItems takes other's read lock and SetItems this monitor's write lock, so neither list is
  // read while it is written.
  SetItems(other.GetItems());
  // The root pointer is shared, not owned: both monitors route to the same system monitor.
  systemMonitor_ = other.systemMonitor_;
  // A null watcher in other leaves this monitor without one and keeps its run limit; otherwise the
  // clone limits this monitor to one scheduled run.
  SetFolderWatcher(other.watcher_.get());
}

Monitor::~Monitor() { StopCycles(); }

void Monitor::StopCycles() noexcept {
  try {
    ForbidWatcher();
  } catch (...) {
    // A lock that cannot be taken leaves the flag; the stops below still run.
  }
  // The watcher is shut down before the job, so no change-driven cycles begin while the job winds
  // down.
  if (watcher_ != nullptr) watcher_->Shutdown();
  Shutdown();
  if (watcher_ != nullptr) watcher_->Shutdown();  // one the last cycle started
}

NewString Monitor::GetName() const {
  const String& name = Serializable::GetName();
  // DoJob calls this before its try block, so an unnamed monitor fails every cycle unwrapped and
  // unrecorded.
  if (!name.NotEmpty()) throw NotInitializedException(String("Monitor name not initialized."));
  return name;
}

NewString Monitor::GetSystemMonitorName() const {
  if (systemMonitor_ == nullptr) {
    throw NotInitializedException(Quoted("System monitor not initialized for monitor '",
                                         Serializable::GetName(), "'."));
  }
  // The static_cast compiles only because SystemMonitor derives from Monitor; RouteMessage uses
  // the root the same way.
  return static_cast<const Monitor*>(systemMonitor_)->GetName();
}

NewString Monitor::GetUpstreamMonitorName() const {
  if (upstream_.IsEmpty()) {
    throw NotInitializedException(Quoted("Upstream monitor not initialized for monitor '",
                                         Serializable::GetName(), "'."));
  }
  return upstream_;
}

List<NewString> Monitor::GetItems() const {
  ReadGuard guard(itemsLock_);
  return items_;
}

void Monitor::SetItems(const List<NewString>& items) {
  WriteGuard guard(itemsLock_);
  items_ = items;
}

void Monitor::AddItems(const List<NewString>& items) {
  WriteGuard guard(itemsLock_);
  items_.Append(items);
}

void Monitor::SetFolderWatcher(const FolderWatcher* watcher) {
  ReleaseWatcher();
  if (watcher == nullptr) return;
  watcher_.reset(watcher->Clone());
  watcher_->Subscribe(this);
  SetMaxRuns(1);
}

void Monitor::ReleaseWatcher() { watcher_.reset(); }

NewString Monitor::JoinItems(const List<NewString>& items) {
  size_t length = 0;
  // Three characters are reserved per item for the separator, three more than needed: items of 4
  // and 5 characters reserve 15 for the 12 written.
  for (const NewString& item : items) length += item.Count() + 3;
  TextBuilder joined(length);
  for (const NewString& item : items) {
    // The separator goes before every item but the first, found by address; an empty list gives an
    // empty text.
    if (&item != items.begin()) joined.Add(kSeparator);
    joined.Add(item.Data(), item.Count());
  }
  return NewString(joined.ToString());
}

Message Monitor::ConstructMessage(const NewString& strength, const NewString& body,
                                  const NewString& recipient) {
  Message message;
  const MessageKeys& keys = MessageKeys::Get();
  // DecorateMessage runs after these sets, so a subclass can override any of them; the other keys
  // keep Message's defaults.
  const String& name = Serializable::GetName();
  message.Set(keys.from, name);
  message.Set(keys.monitorsToTest, name);
  message.Set(keys.to, recipient);
  message.Set(keys.residualStrength, strength);
  message.Set(keys.body, body);
  DecorateMessage(message);
  return message;
}

Message Monitor::ConstructMessage(const ObjectList& strengths, const NewString& body,
                                  const NewString& recipient) {
  TextBuilder strength;
  // A list that holds anything but Vectors fails the whole message, so nothing is sent.
  for (int i = 0; i < strengths.Count(); ++i) {
    if (i > 0) strength.Add(',');
    const auto* vector = dynamic_cast<const Vector*>(strengths[i]);
    if (vector == nullptr) {
      throw IncompatibleTypeException(String("Message strengths must be vectors."));
    }
    strength.Add(vector->ToString());
  }
  return ConstructMessage(NewString(strength.ToString()), body, recipient);
}

void Monitor::DeliverMessage(Message& message) {
  // A pointer into message rather than a copy: the recipient is only compared, before any handler
  // may change the message.
  const String* recipient = nullptr;
  try {
    recipient = &MessageKeys::ValueOf(message, MessageKeys::Get().to);
  } catch (ItemNotFoundException& failure) {
    TextBuilder text;
    text.Add("Message undeliverable in Monitor '")
        .Add(Serializable::GetName())
        .Add("'")
        .Add(" Recipient not specified.");
    // The bare throw rethrows the caught object itself, now carrying the NotInitializedException
    // text.
    failure += NotInitializedException(text.ToString());
    throw;
  }
  // Routing is by name alone: any other name, including an unknown one, goes up to the root.
  if (*recipient == Serializable::GetName()) {
    HandleMessage(message);
  } else {
    RouteMessage(message);
  }
}

void Monitor::HandleMessage(Message& message) {
  // A missing Body throws ItemNotFoundException; a body of several items joined by " * " still
  // becomes one item.
  AddItems(List<NewString>(NewString(MessageKeys::ValueOf(message, MessageKeys::Get().body))));
}

void Monitor::RouteMessage(Message& message) {
  if (systemMonitor_ == nullptr) {
    TextBuilder text;
    text.Add("Message undeliverable in Monitor '")
        .Add(Serializable::GetName())
        .Add("'")
        .Add(". Upstream message handler not specified.'");
    throw NotInitializedException(text.ToString());
  }
  // The root's DeliverMessage decides again by name, with its own handlers.
  static_cast<Monitor*>(systemMonitor_)->DeliverMessage(message);
}

void Monitor::LogToEventLog(const NewString& text) {
  // Without a system monitor this throws NotInitializedException before any message is built.
  Message message = ConstructMessage(NewString("(INFO)"), NewString("test body"),
                                     GetSystemMonitorName());
  message.Set(MessageKeys::Get().description, text);
  DeliverMessage(message);
}

void Monitor::DecorateMessage(Message& message) { (void)message; }

List<NewString> Monitor::MakeItemList() {
  // A monitor without a factory item sees an empty list every cycle, so after the baseline it
  // reports no changes.
  if (factoryItem_.IsEmpty()) return List<NewString>();
  // The inner catches set this before rethrowing, so the outer catch passes lookup failures on
  // unwrapped; any other Exception, from the provider's own work, is wrapped with the monitor's
  // name.
  bool annotated = false;  // a failed lookup, passed on as it is
  try {
    InformationProvider* provider = nullptr;
    try {
      provider = InformationProviderFactory::Instance().GetProvider(factoryItem_);
    } catch (ItemNotFoundException& failure) {
      failure += ItemNotFoundException(
          String("The factory associated with this object could not be found."));
      annotated = true;
      throw;
    }
    AttributeList parameters;
    // The parameters text becomes the name of one attribute with no value object.
    parameters.Add(Attribute(String(parameters_), nullptr));
    try {
      return provider->Get(method_, parameters);
    } catch (ItemNotFoundException& failure) {
      failure += ItemNotFoundException(
          String("The method that is associated with this factory could not be found."));
      annotated = true;
      throw;
    }
  } catch (const Exception& failure) {
    if (annotated) throw;
    Exception wrapped(Quoted("Monitor '", Serializable::GetName(),
                             "' has reported an error during a call to Monitor::MakeItemList()."));
    wrapped += failure;
    throw wrapped;
  } catch (...) {
    throw Exception(Quoted("Monitor '", Serializable::GetName(),
                           "' has reported an error during a call to Monitor::MakeItemList()."));
  }
}

void Monitor::ScheduleNextRun() { Job::SetLifetime(3 + RandomGenerator<int>().Next(18)); }

Monitor::CycleTurn Monitor::WaitForCycle() {
  std::unique_lock<std::mutex> guard(cycleLock_);
  // A second cycle waits as long as a list write would; wait_for with the predicate rechecks
  // cycleBusy_ after each wakeup and returns false only when time runs out with it still set.
  const uint32_t wait = itemsLock_.GetWriteWaitTime();
  if (!cycleFree_.wait_for(guard, std::chrono::milliseconds(wait), [this] { return !cycleBusy_; })) {
    TextBuilder text;
    text.Add("Monitor '")
        .Add(Serializable::GetName())
        .Add("' waited ")
        .AddNumber(wait)
        .Add(" millis for its cycle running on another thread.");
    throw ThreadTimeoutException(text.ToString());
  }
  // Claimed under cycleLock_, so only one waiter takes the turn; the returned CycleTurn clears it
  // on destruction, even when the cycle throws.
  cycleBusy_ = true;
  return CycleTurn(*this);
}

Monitor::CycleTurn::~CycleTurn() {
  if (monitor_ == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(monitor_->cycleLock_);
    monitor_->cycleBusy_ = false;
  }
  // One waiter is woken because one turn was freed; the notify follows the unlock so the waiter
  // need not block on it.
  monitor_->cycleFree_.notify_one();
}

void Monitor::ReportChanges() {
  // The provider is asked before any lock is taken, so a slow provider holds up no readers, and a
  // throw leaves items_ unchanged.
  List<NewString> current = MakeItemList();
  List<NewString> added;
  List<NewString> removed;
  unsigned count = 0;
  String first;
  {
    // The new list takes the old one's place and both are compared without
    // a copy of either.
    WriteGuard guard(itemsLock_);
    // Both moves happen under the write lock, so readers see either the old list or the new one.
    const List<NewString> previous = std::move(items_);
    items_ = std::move(current);
    count = items_.Count();
    if (!items_.IsEmpty()) first = String(*items_.begin());
    // Equal lists (most cycles) have nothing to report; a direct comparison
    // settles that for less than hashing.
    if (items_ != previous) {
      const std::vector<size_t> nowHashes = HashesOf(items_);
      const std::vector<size_t> previousHashes = HashesOf(previous);
      // Previous a,b and current b,c give added c and removed a.
      added = Difference(items_, nowHashes, ItemSet(previous, previousHashes));
      removed = Difference(previous, previousHashes, ItemSet(items_, nowHashes));
    }
  }
  {
    // Recorded after the item lock is released, so the two locks are never held together.
    std::lock_guard<std::mutex> guard(recordLock_);
    record_.itemsNow = count;
    record_.firstItem = first;
  }
  const NewString system = GetSystemMonitorName();
  // Both messages are sent even when empty, so every cycle reports to the root; in a first
  // baseline against an empty list, every item counts as added.
  Send(ConstructMessage(Strength(0.99), JoinItems(added), system));
  Send(ConstructMessage(Strength(-0.99), JoinItems(removed), system));
  // Only after the baseline: one upstream message with added then removed items joined, at
  // strength 0.99.
  if (baselined_.load()) Send(ConstructMessage(Strength(0.99), JoinItems(added + removed), upstream_));
}

void Monitor::RunCycle(const NewString& name) {
  const ObjectList baseline = Strength(0.0);
  // Read once, so a baseline reset by another thread mid-cycle does not change which framing this
  // cycle sends.
  const bool baselining = !baselined_.load();
  if (baselining) {
    LogToEventLog(Quoted("Monitor '", name, "' baselining."));
    Send(ConstructMessage(baseline, NewString("** Start baseline **"), GetSystemMonitorName()));
  }
  ReportChanges();
  if (!baselining) return;
  LogToEventLog(Quoted("Monitor '", name, "' baselined."));
  Send(ConstructMessage(baseline, NewString("** End baseline **"), GetSystemMonitorName()));
  // Set only after the changes and the end message went out; a throw before this leaves the
  // monitor baselining, and the next cycle baselines again.
  baselined_.store(true);
  {
    std::lock_guard<std::mutex> guard(recordLock_);
    record_.itemsInLastBaseline = record_.itemsNow;
  }
  // Only the cycle that completes the baseline starts the watcher.
  if (watcher_ != nullptr) StartWatcher(name);
}

void Monitor::StartWatcher(const NewString& name) {
  {
    std::lock_guard<std::mutex> guard(watcherLock_);
    // A stopped monitor's cycle, ending after the stop, starts nothing.
    if (!watcherAllowed_ || watcher_->IsRunning()) return;
  }
  // The log message is delivered outside watcherLock_, so the flag is checked again under the
  // lock, since Stop may have run meanwhile.
  LogToEventLog(Quoted("Monitor '", name, "' starting watcher."));
  std::lock_guard<std::mutex> guard(watcherLock_);
  if (!watcherAllowed_) return;
  // Start runs under watcherLock_, so ForbidWatcher in Stop waits for it, and Stop's watcher stop
  // then finds the watcher running.
  watcher_->Start();
  LogToEventLog(Quoted("Monitor '", name, "' watcher started."));
}

void Monitor::DoJob() {
  const NewString name = GetName();
  const String failureText = Quoted(
      "An error has occurred during a Monitor::DoJob() call. Monitor is: '", name, ".'");
  try {
    // The turn is given back when this block ends, after the record is written and before the
    // outer handlers log or wrap.
    const CycleTurn turn = WaitForCycle();
    try {
      RunCycle(name);
    } catch (const Exception& failure) {
      // The record shows FAILED with this failure's message before the failure goes on.
      RecordCycleEnd(&failure);
      throw;
    } catch (...) {
      const Exception unknown(String("Unidentified error."));
      RecordCycleEnd(&unknown);
      throw;
    }
    RecordCycleEnd(nullptr);
  } catch (const ThreadTimeoutException& timeout) {
    TextBuilder text;
    text.Add(failureText).Add(timeout.StackTrace(String(","))).Add(". Continuing...");
    LogToEventLog(NewString(text.ToString()));
  } catch (const Exception& failure) {
    Exception wrapped(failureText);
    wrapped += failure;
    throw wrapped;
  } catch (...) {
    throw Exception(failureText);
  }
}

void Monitor::RecordCycleEnd(const Exception* failure) {
  // After a sound baseline cycle the flag is already set, so that cycle records BASELINED.
  RecordCycle(failure, baselined_.load());
}

void Monitor::RecordOwnCycleEnd(const Exception* failure) { RecordCycle(failure, true); }

void Monitor::RecordCycle(const Exception* failure, bool baselined) {
  std::lock_guard<std::mutex> guard(recordLock_);
  ++record_.cycles;
  record_.lastCycleEnd = Time().GetSeconds();
  if (failure != nullptr) {
    record_.state = MonitorCycleRecord::FAILED;
    record_.failure = failure->GetMessage();
  } else {
    record_.state = baselined ? MonitorCycleRecord::BASELINED : MonitorCycleRecord::BASELINING;
    record_.failure = String();
  }
}

MonitorCycleRecord Monitor::GetCycleRecord() const {
  std::lock_guard<std::mutex> guard(recordLock_);
  return record_;
}

void Monitor::ResetBaseline() {
  // The flag drops first, so even when clearing the list times out, the next cycle rebaselines.
  baselined_.store(false);
  try {
    SetItems(List<NewString>());
  } catch (...) {
    // The list stays; the next baseline reports against it.
  }
}

void Monitor::OnChange() {
  const String failureText = Quoted("Error detected during processing in environment monitor '",
                                    Serializable::GetName(), "'");
  try {
    try {
      DoJob();
    } catch (const Exception& failure) {
      // The next cycle sends the baseline framing again, against an empty list when the reset
      // succeeded.
      ResetBaseline();
      TextBuilder text;
      text.Add(failureText).Add(". Stack trace follows:").Add(failure.StackTrace(String(",")));
      LogToEventLog(NewString(text.ToString()));
    } catch (...) {
      ResetBaseline();
      LogToEventLog(NewString(failureText + String(". Unidentified internal error.")));
    }
  } catch (...) {
    // The event log could not be reached either; the watcher must go on.
  }
}

void Monitor::Start() {
  {
    std::lock_guard<std::mutex> guard(watcherLock_);
    // Allowed before Job::Start, so a first cycle that completes quickly may start the watcher.
    watcherAllowed_ = true;
  }
  Job::Start();
  {
    std::lock_guard<std::mutex> guard(recordLock_);
    // Only a STOPPED record changes here; a FAILED one keeps its failure until the next cycle
    // ends.
    if (record_.state == MonitorCycleRecord::STOPPED) {
      record_.state = baselined_.load() ? MonitorCycleRecord::BASELINED : MonitorCycleRecord::BASELINING;
    }
  }
  // A restarted baselined monitor runs no baseline cycle, so the watcher starts here; StartWatcher
  // skips one already running.
  if (baselined_.load() && watcher_ != nullptr) StartWatcher(GetName());
}

void Monitor::Stop() {
  // Forbidding first means no cycle can start the watcher after it is stopped here.
  ForbidWatcher();
  if (watcher_ != nullptr) watcher_->Stop();
  Job::Stop();
  std::lock_guard<std::mutex> guard(recordLock_);
  // Set after Job::Stop returns, so a cycle ending during the stop does not leave its own state
  // behind.
  record_.state = MonitorCycleRecord::STOPPED;
}

void Monitor::ForbidWatcher() {
  // Waits for a watcher start in progress, so that the stop below sees it.
  std::lock_guard<std::mutex> guard(watcherLock_);
  watcherAllowed_ = false;
}

SerializedObject Monitor::Serialize(const SerializationParser* parser) const {
  (void)parser;
  throw NotImplementedException(String("Cannot Serialize Monitors."));
}

void Monitor::Deserialize(const SerializationParser* parser, const SerializedObject& text) {
  (void)parser;
  (void)text;
  throw NotImplementedException(String("Cannot Deserialize Monitors."));
}

}  // namespace kw
