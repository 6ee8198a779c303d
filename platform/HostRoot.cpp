/*
 * Keeps one process-wide root path behind a mutex and maps absolute host paths under it; HostRoot
 * hands out a copy, so HostPath works on one consistent value even while another thread sets a new
 * root.
 */
#include "platform/HostRoot.h"

#include <mutex>

namespace kw::platform {
namespace {

std::mutex& RootLock() {
  static std::mutex lock;
  return lock;
}

std::string& RootText() {
  static std::string root = "/";
  return root;
}

// Strips trailing slashes but keeps a lone one: "/tmp/fx//" becomes "/tmp/fx", while "///" and ""
// both become "/".
std::string Normalised(std::string_view root) {
  std::string text(root);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? std::string("/") : text;
}

}  // namespace

std::string HostRoot() {
  std::lock_guard<std::mutex> guard(RootLock());
  return RootText();
}

void SetHostRoot(std::string_view root) {
  std::string text = Normalised(root);
  std::lock_guard<std::mutex> guard(RootLock());
  RootText() = std::move(text);
}

std::string HostPath(std::string_view absolutePath) {
  std::string root = HostRoot();
  if (root == "/") return std::string(absolutePath);
  std::string path = root;
  // A path without a leading slash still gets one: root "/tmp/fx" and "proc" give "/tmp/fx/proc",
  // and an empty path gives "/tmp/fx/".
  if (absolutePath.empty() || absolutePath.front() != '/') path += '/';
  path += absolutePath;
  return path;
}

ScopedHostRoot::ScopedHostRoot(std::string_view root) : previous_(HostRoot()) { SetHostRoot(root); }

ScopedHostRoot::~ScopedHostRoot() { SetHostRoot(previous_); }

}  // namespace kw::platform
