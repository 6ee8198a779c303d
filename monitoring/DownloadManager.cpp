/*
 * Talks to the update service. Every request goes through DownloadContent, which checks the sizes,
 * posts a form built from host facts, and reads the answer either into content_ or into a ".part"
 * file. A ".part" file is renamed to the target only after a full read. GetLatestVersion parses
 * the short in-memory answer, and Download fetches the package to a file. Any failure after the
 * configuration is loaded removes the part file and is reported as an IOException naming the post
 * type.
 */
#include "monitoring/DownloadManager.h"

#include <algorithm>
#include <chrono>

#include "foundation/Exception.h"
#include "foundation/IPAddress.h"
#include "foundation/TextBuilder.h"
#include "host/File.h"
#include "host/Folder.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "monitoring/NetworkServicesProvider.h"
#include "net/HTTPStream.h"
#include "net/ServiceConfig.h"
#include "platform/ModuleDirectory.h"

namespace kw {

namespace {

// Separates entries with commas and adds no comma at the end; an empty list gives an empty string.
String JoinTexts(const List<NewString>& texts) {
  TextBuilder joined;
  for (unsigned i = 0; i < texts.Count(); ++i) {
    if (i > 0) joined.Add(',');
    joined.Add(String(texts.Data()[i]));
  }
  return joined.ToString();
}

// Swallows every error, so cleanup never replaces the failure being reported.
void RemoveQuietly(const String& path) {
  try {
    File(path).Delete();
  } catch (...) {
    // Nothing was written yet, or it is gone already.
  }
}

}  // namespace

// The file name is appended directly, with no separator added between it and the directory.
String DownloadManager::PackagePath(const String& fileName) {
  TextBuilder path;
  path.Add(platform::ModuleDirectory()).Add(fileName);
  return path.ToString();
}

String DownloadManager::GetHostIds() const {
  return JoinTexts(NetworkServicesProvider().GetLocalMACAddresses());
}

VersionNumber DownloadManager::GetInstalledVersion() const {
  return VersionNumber(EnvironmentInformationProvider::GetVersionText(false));
}

// Reads at most 19 bytes into memory. Text that does not parse as a version throws an IOException
// with the parse failure as its cause.
VersionNumber DownloadManager::GetLatestVersion() {
  DownloadContent(String(kVersionCheck), kVersionChunkSize, kVersionMaxSize, false, String());
  const String text(content_);
  try {
    return VersionNumber(NewString(text));
  } catch (const Exception& failure) {
    IOException unreadable(String(
        "Error while during call to DownloadManager::DownloadContent(). Intended use was: ") +
        String(kVersionCheck));
    unreadable += failure;
    throw unreadable;
  }
}

// The test is strict, so equal versions mean no update is available.
bool DownloadManager::IsUpdateAvailable() { return GetLatestVersion() > GetInstalledVersion(); }

bool DownloadManager::Download(const String& fileName, bool checkFirst) {
  if (checkFirst && !IsUpdateAvailable()) return false;
  DownloadContent(String(kDownload), kPackageChunkSize, kPackageMaxSize, false, fileName);
  return true;
}

FormData DownloadManager::BuildForm(const String& postType) const {
  NetworkServicesProvider network;
  const AttributeList hostInfo = network.GetHostInfo();
  FormData form;
  form.AddField(String("PostType"), postType);
  // The host name is the name of the first host-info attribute, or empty when there is none.
  form.AddField(String("Host Name"), hostInfo.Count() > 0 ? hostInfo.Get(0).GetName() : String());
  form.AddField(String("Active User"), JoinTexts(network.ListLoggedOnUsers(String())));
  form.AddField(String("IP Address"), network.ResolveAddress(network.GetHostName()).ToString());
  form.AddField(String("Product Version"), EnvironmentInformationProvider::GetVersionText(false));
  form.AddField(String("Product"), GetProduct());
  form.AddField(String("Host ID"), GetHostIds());
  return form;
}

void DownloadManager::DownloadContent(const String& postType, unsigned chunkSize,
                                      unsigned maxSize, bool resendOnRedirect,
                                      const String& fileName) {
  // An empty file name means an in-memory read. Only then is content_ cleared, and the in-memory
  // size limit applies only then.
  const bool toFile = fileName.Length() > 0;
  if (!toFile) {
    content_ = Buffer();
    // The checks run in order. For example, an in-memory request with a maxSize of 102401 fails on
    // the first check, even if its chunk size is also too large.
    if (maxSize > kMemoryLimit) {
      throw InvalidArgumentException(String(
          "The max content size requested in DownloadManager::DownloadContent exceeds the "
          "recommended buffer size. For contents exceeding this value, it is recommended to save "
          "to a file instead."));
    }
  }
  if (chunkSize > maxSize) {
    throw InvalidArgumentException(String(
        "The chunk size requested in DownloadManager::DownloadContent exceeds the max content "
        "size."));
  }
  if (maxSize > kPackageMaxSize) {
    throw InvalidArgumentException(String(
        "The max content size requested in DownloadManager::DownloadContent exceeds the max "
        "allowable content size."));
  }
  // Nothing leaves the host unless an update service is configured.
  const ServiceConfig services = ServiceConfig::Load();
  const URL endpoint = services.ServiceURL(ServiceConfig::kUpdateService, kRedirectPath);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(services.GetTimeoutSeconds());
  const String target = toFile ? PackagePath(fileName) : String();
  const String part = toFile ? target + String(".part") : String();
  try {
    const FormData form = BuildForm(postType);
    HTTPStream stream(endpoint);
    stream.SetResendOnRedirect(resendOnRedirect);
    stream.SetDeadline(deadline);
    stream.Post(form);
    if (toFile) {
      ReceiveToFile(stream, chunkSize, maxSize, part);
      // The rename runs only if ReceiveToFile returned normally. A failed rename also reaches the
      // catch, which deletes the part file.
      Folder(platform::ModuleDirectory()).Rename(fileName + String(".part"), fileName);
    } else {
      ReceiveInMemory(stream, chunkSize, maxSize);
    }
  } catch (const Exception& failure) {
    if (toFile) RemoveQuietly(part);
    IOException wrapped(String(
        "Error while during call to DownloadManager::DownloadContent(). Intended use was: ") +
        postType);
    wrapped += failure;
    throw wrapped;
  } catch (...) {
    if (toFile) RemoveQuietly(part);
    throw IOException(String(
        "Error while during call to DownloadManager::DownloadContent(). Intended use was: ") +
        postType);
  }
}

// Each read asks for the smaller of chunkSize and the space left. For example, with 19 and 19, the
// first read asks for 19 bytes. If 19 arrive, the loop ends; a short or empty read ends it early
// or asks only for the rest.
void DownloadManager::ReceiveInMemory(HTTPStream& stream, unsigned chunkSize, unsigned maxSize) {
  // The version check keeps what the first read delivered; no read goes
  // beyond maxSize.
  TextBuilder content;
  while (content.Length() < maxSize) {
    const unsigned want = std::min<unsigned>(chunkSize, maxSize - static_cast<unsigned>(content.Length()));
    const Buffer piece = stream.Read(want);
    if (piece.Length() == 0) break;
    content.Add(piece);
  }
  content_ = content.ToBuffer();
}

// The first piece replaces any earlier part file, and later pieces are appended to it. content_
// ends up holding only the last piece received.
void DownloadManager::ReceiveToFile(HTTPStream& stream, unsigned chunkSize, unsigned maxSize,
                                    const String& path) {
  File file(path);
  uint64_t total = 0;
  bool first = true;
  while (total < maxSize) {
    // Because each read is bounded, total never passes maxSize. At 102400 per read, a
    // 52428800-byte package fills in 512 reads.
    const unsigned want = std::min<unsigned>(chunkSize, maxSize - static_cast<unsigned>(total));
    const Buffer piece = stream.Read(want);
    if (piece.Length() == 0) break;
    content_ = piece;
    if (first) {
      file.Put(piece);
      first = false;
    } else {
      file.Append(piece);
    }
    total += piece.Length();
  }
  if (first) file.Put(Buffer());  // an empty package is still a file
  // Once the limit is reached, a one-byte probe separates a package of exactly maxSize from a
  // longer one.
  if (total >= maxSize && stream.Read(1).Length() > 0) {
    TextBuilder text;
    text.Add("The package is larger than ").AddNumber(maxSize).Add(" bytes.");
    throw IOException(text.ToString());
  }
}

}  // namespace kw
