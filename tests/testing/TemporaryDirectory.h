#pragma once

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away. With setHome, it is also the
// module directory (KESTRELWARD_HOME) while the object lives.
//
//   TemporaryDirectory directory(true);
//   kw::File file(directory.PathOf("a.kwl"));

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "foundation/String.h"

namespace kw::test {

class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(bool setHome = false) : setHome_(setHome) {
    // Test programs run side by side: a random part keeps their names apart.
    static const unsigned process = std::random_device()();
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("kw-test-" + std::to_string(process) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(path_);
    if (setHome_) {
      const char* old = std::getenv("KESTRELWARD_HOME");
      hadHome_ = old != nullptr;
      if (hadHome_) oldHome_ = old;
      setenv("KESTRELWARD_HOME", path_.c_str(), 1);
    }
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() {
    if (setHome_) {
      if (hadHome_) {
        setenv("KESTRELWARD_HOME", oldHome_.c_str(), 1);
      } else {
        unsetenv("KESTRELWARD_HOME");
      }
    }
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& Path() const { return path_; }
  // The directory's path with a trailing "/".
  kw::String Text() const { return kw::String((path_.string() + "/").c_str()); }
  kw::String PathOf(const std::string& name) const { return kw::String((path_ / name).c_str()); }

  // Writes content to the file name in the directory.
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  // The whole content of the file name in the directory.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
  bool setHome_;
  bool hadHome_ = false;
  std::string oldHome_;
};

}  // namespace kw::test
