/*
 * Runs the update check as a job that never ends on its own. Each cycle logs the installed and the
 * latest version and then calls Update, whose Download with checkFirst asks the service for the
 * latest version again, so a cycle makes two version requests before any download. Only a
 * downloaded package leads to LogDownload, which logs its path, size and digest. Every failure in
 * a cycle is reported as an Exception and ends only that cycle.
 */
#include "monitoring/AutomatedUpdater.h"

#include <string>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "host/ActivityLog.h"
#include "host/File.h"
#include "platform/FileDigest.h"

namespace kw {

namespace {

// Gives, for example, "Installed version is: " then the numeric form, " - " and the text form of
// the version.
String VersionLine(const char* opening, const VersionNumber& version) {
  TextBuilder text;
  text.Add(opening).Add(version.ToNumber().ToString()).Add(" - ").Add(version.ToString());
  return text.ToString();
}

}  // namespace

AutomatedUpdater::AutomatedUpdater() { SetRunForever(true); }

AutomatedUpdater::AutomatedUpdater(const AutomatedUpdater& other)
    : Job(other), updateFileName_(other.updateFileName_), manager_(other.manager_) {}

// Shutdown runs here, before manager_ and the name are destroyed, so no cycle can still be using
// them.
AutomatedUpdater::~AutomatedUpdater() { Shutdown(); }

// Sets each wait to 7200 s, both before the first cycle and after every later one.
void AutomatedUpdater::ScheduleNextRun() { SetLifetime(kPeriodSeconds); }

void AutomatedUpdater::DoJob() {
  ActivityLog log;
  try {
    log.WriteLine(String("AutomatedUpdater checking for updates."));
    log.WriteLine(VersionLine("Installed version is: ", manager_.GetInstalledVersion()));
    log.WriteLine(VersionLine("Latest version is: ", manager_.GetLatestVersion()));
    Update();
    log.WriteLine(String("AutomatedUpdater done."));
  } catch (const Exception& failure) {
    // One outage of the service must not end the checks for good.
    TextBuilder text;
    text.Add("An error has occurred during a AutomatedUpdater::DoJob() call.")
        .Add(failure.StackTrace(String(",")));
    log.WriteLine(text.ToString());
  }
}

// A false result from Download means no newer version was found. Any exception, of any type,
// leaves here as an Exception with the same text; a non-Exception failure loses its cause.
void AutomatedUpdater::Update() {
  try {
    if (manager_.Download(updateFileName_, true)) LogDownload();
  } catch (const Exception& failure) {
    Exception wrapped(String("Error during AutomatedUpdater::Update(). "));
    wrapped += failure;
    throw wrapped;
  } catch (...) {
    throw Exception(String("Error during AutomatedUpdater::Update(). "));
  }
}

void AutomatedUpdater::LogDownload() {
  const String path = DownloadManager::PackagePath(updateFileName_);
  std::string digest;
  // Only a return of 0 counts as a valid digest; any other value logs "unavailable" in its place.
  const int error = platform::Sha256OfFile(std::string(path.Data(), path.Length()), &digest);
  TextBuilder text;
  text.Add("AutomatedUpdater downloaded '").Add(path).Add("': ").AddNumber(File(path).GetSize())
      .Add(" bytes, SHA-256 ");
  text.Add(error == 0 ? digest.c_str() : "unavailable");
  text.Add(". It is not run; compare the digest with the published one before installing it.");
  ActivityLog().WriteLine(text.ToString());
}

}  // namespace kw
