#pragma once

// Talks to the update service: form posts to its redirect endpoint
// ("/redir.asp" of the configured "Update Service", see ServiceConfig) that
// ask for the latest version number or for the update package. Every request
// carries the host's name, logged-on users, local address, installed version,
// product and hardware addresses.
//
//   DownloadManager updates;
//   if (updates.IsUpdateAvailable()) updates.Download(String("Lanthor Update.exe"), false);
//
// A package goes to "<name>.part" in the module directory and is renamed over
// the name only when its body ended normally within the limit, so a failed
// download leaves an earlier package untouched and no partial one. The
// library only downloads: it never runs, installs or unpacks a package.
// Without an update service configured, nothing is sent.
//
// Used by one thread at a time.

#include <cstdint>

#include "foundation/Buffer.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/VersionNumber.h"
#include "net/FormData.h"

namespace kw {

class HTTPStream;

class DownloadManager : public Object {
 public:
  static constexpr const char* kRedirectPath = "/redir.asp";
  static constexpr const char* kVersionCheck = "DownloadMgrVersionCheck";
  static constexpr const char* kDownload = "DownloadMgrDownload";
  static constexpr unsigned kVersionChunkSize = 19;
  static constexpr unsigned kVersionMaxSize = 19;
  static constexpr unsigned kPackageChunkSize = 102400;
  static constexpr unsigned kPackageMaxSize = 52428800;
  static constexpr unsigned kMemoryLimit = 102400;

  DownloadManager() = default;
  DownloadManager* Clone() const override { return new DownloadManager(*this); }

  String GetProduct() const { return product_; }
  // The hardware addresses of the host, joined with ",".
  String GetHostIds() const;
  VersionNumber GetInstalledVersion() const;
  // A version check; the answer's first 19 bytes read as a version number.
  VersionNumber GetLatestVersion();
  bool IsUpdateAvailable();
  // With checkFirst and no newer version, nothing is downloaded. True when a
  // package was downloaded.
  bool Download(const String& fileName, bool checkFirst);
  // Posts postType and reads the answer in chunks of chunkSize, at most
  // maxSize bytes: into the content without a file name, else into the file
  // of that name in the module directory. The size checks come first:
  // InvalidArgumentException for a maxSize above 102400 without a file, a
  // chunkSize above maxSize or a maxSize above 52428800. Without an update
  // service: NotInitializedException naming the key, before any traffic.
  // Failures of the exchange: IOException "Error while during call to
  // DownloadManager::DownloadContent(). Intended use was: " + postType with
  // the failure as cause; a package that still has bytes at maxSize is one.
  void DownloadContent(const String& postType, unsigned chunkSize, unsigned maxSize,
                       bool resendOnRedirect, const String& fileName);
  const Buffer& GetContent() const { return content_; }
  // The full path a package of that name is downloaded to.
  static String PackagePath(const String& fileName);

 private:
  FormData BuildForm(const String& postType) const;
  void ReceiveInMemory(HTTPStream& stream, unsigned chunkSize, unsigned maxSize);
  void ReceiveToFile(HTTPStream& stream, unsigned chunkSize, unsigned maxSize,
                     const String& path);

  String product_{"Halcyon"};
  Buffer content_;
};

}  // namespace kw
