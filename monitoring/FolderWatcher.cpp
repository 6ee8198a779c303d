/*
 * Runs a repeating job that sets up a change watch on a directory lazily, blocks until the watch
 * signals, hands the change to the subscribed listener and re-arms the watch. Setters that change
 * what is watched drop the watch through DeInitializeWatch. The next DoJob then rebuilds it from
 * location_, moreLocations_, watchSubtree_ and filter_. Each cycle's failures reach the job
 * wrapped in an Exception with the cycle failure text.
 */
#include "monitoring/FolderWatcher.h"

#include "concurrency/Thread.h"
#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/ChangeNotification.h"
#include "platform/NativeThread.h"
#include "platform/WaitableObject.h"
#include "serialization/TextView.h"

namespace kw {

namespace {

const char kCycleFailure[] =
    "Error during FolderWatcher::DoJob(). Details, if available, will follow. ";

}  // namespace

FolderWatcher::FolderWatcher() : listener_(nullptr) {
  // The filter starts empty and gets only the name bits; the other kinds need explicit Watch
  // calls.
  filter_ = 0;
  WatchFileName();
  WatchDirectoryName();
  SetRunForever(true);
  SetLifetime(0);
}

// The watch itself is not copied: initialized_ starts false, so the copy builds its own watch on
// its first cycle.
FolderWatcher::FolderWatcher(const FolderWatcher& other)
    : Job(other),
      listener_(other.listener_.Get()),
      watchSubtree_(other.watchSubtree_),
      filter_(other.filter_),
      location_(other.location_),
      moreLocations_(other.moreLocations_) {}

FolderWatcher::~FolderWatcher() {
  Shutdown();  // the worker uses this object's members
  DeInitializeWatch();
}

void FolderWatcher::WatchFileName() { filter_ |= platform::ChangeNotification::FILE_NAME; }

void FolderWatcher::WatchDirectoryName() { filter_ |= platform::ChangeNotification::DIR_NAME; }

void FolderWatcher::WatchAttributes() { filter_ |= platform::ChangeNotification::ATTRIBUTES; }

void FolderWatcher::WatchSize() { filter_ |= platform::ChangeNotification::SIZE; }

void FolderWatcher::WatchLastWrite() { filter_ |= platform::ChangeNotification::LAST_WRITE; }

void FolderWatcher::WatchSecurity() { filter_ |= platform::ChangeNotification::SECURITY; }

void FolderWatcher::SetLocation(const URL& location) {
  location_ = location;
  // Dropping the watch makes the next cycle's InitializeWatch rebuild it for the new directory.
  DeInitializeWatch();
}

void FolderWatcher::AddLocation(const URL& location) {
  moreLocations_.push_back(location);
  DeInitializeWatch();
}

String FolderWatcher::WatchedDirectory() const { return FileSystemPath(location_.GetDirectory()); }

String FolderWatcher::FileSystemPath(const String& part) const {
  if (location_.GetScheme() != "FILE" || (part.NotEmpty() && part[0] == '/')) return part;
  return String("/") + part;
}

void FolderWatcher::InitializeWatch() {
  // After the first successful set-up, each cycle's call returns here at once.
  if (initialized_) return;
  const String directory = WatchedDirectory();
  int error = 0;
  notification_ =
      platform::ChangeNotification::Create(ViewOf(directory), watchSubtree_, filter_, &error);
  if (notification_ == nullptr) {
    TextBuilder text;
    text.Add("Invalid handle returned by a call to FindFirstChangeNotification in "
             "FolderWatcher::InitializeWatch() for directory '")
        .Add(directory)
        .Add("'. Windows returns error number: ")
        .AddNumber(error);
    throw NotInitializedException(text.ToString());
  }
  for (const URL& more : moreLocations_) {
    // The scheduled cycles still cover a directory left out here.
    notification_->AddDirectory(ViewOf(FileSystemPath(more.GetDirectory())));
  }
  notificationEvent_.Attach(notification_);
  // Set last, so a failure above leaves it false and a later cycle tries the set-up again.
  initialized_ = true;
}

// Closing an inotify descriptor cannot fail in a way that leaves it open, so
// the Windows close failure has no counterpart here.
void FolderWatcher::DeInitializeWatch() {
  notificationEvent_ = Event();
  // Both references are dropped; the notification object goes once its last shared owner releases
  // it.
  notification_.reset();
  initialized_ = false;
}

void FolderWatcher::WaitForChange() {
  Thread* worker = GetThread();
  // On the job's own worker the wait goes through that Thread object; a caller running DoJob
  // directly waits through its own current Thread.
  if (worker != nullptr && worker->GetThreadId() == platform::ThisThread::Id()) {
    worker->WaitForEvent(notificationEvent_, platform::INFINITE);
    return;
  }
  ThreadPointer current(Thread::CurrentThread());
  current->WaitForEvent(notificationEvent_, platform::INFINITE);
}

void FolderWatcher::DoJob() {
  try {
    InitializeWatch();
    WaitForChange();
    ChangeListener* listener = listener_.Get();
    // A withdrawn subscription is noticed only after a change arrives, and it fails the cycle.
    if (listener == nullptr) {
      throw NotInitializedException(
          "The subscription to this FolderWatcher's notifications has been withdrawn.");
    }
    if (ShouldNotify()) listener->OnChange();
    // Re-arms the watch for the next cycle; a failure ends the job as a ThreadException, wrapped
    // below.
    if (const int error = notification_->Next(); error != 0) {
      TextBuilder text;
      text.Add("Continuation failed during a call to FindNextChangeNotification in "
               "FolderWatcher::DoJob(). Windows returns error number: ")
          .AddNumber(error);
      throw ThreadException(text.ToString());
    }
  } catch (const Exception& failure) {
    Exception wrapped{String(kCycleFailure)};
    wrapped += failure;
    throw wrapped;
  } catch (...) {
    throw Exception(String(kCycleFailure));
  }
}

}  // namespace kw
