/*
 * Hashes a file with OpenSSL's EVP SHA-256, feeding it the file in 1 MiB blocks, and writes the
 * digest as lower-case hex. The file and the digest context are owned by unique_ptrs, so every
 * early return frees them.
 */
#include "platform/FileDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace kw::platform {

namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

struct DigestFreer {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

int Sha256OfFile(const std::string& path, std::string* hex) {
  const std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) return errno;
  const std::unique_ptr<EVP_MD_CTX, DigestFreer> context(EVP_MD_CTX_new());
  if (context == nullptr || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return EIO;
  std::vector<unsigned char> block(1 << 20);
  for (;;) {
    const size_t count = std::fread(block.data(), 1, block.size(), file.get());
    if (count > 0 && EVP_DigestUpdate(context.get(), block.data(), count) != 1) return EIO;
    // A short fread means end of file or an error; ferror tells the two apart after the loop.
    if (count < block.size()) break;
  }
  if (std::ferror(file.get()) != 0) return EIO;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return EIO;
  static const char kDigits[] = "0123456789abcdef";
  hex->clear();
  hex->reserve(length * 2);
  // Each byte gives two digits, high nibble first, so 0x3a gives "3a"; SHA-256's 32 bytes give 64
  // characters.
  for (unsigned i = 0; i < length; ++i) {
    hex->push_back(kDigits[digest[i] >> 4]);
    hex->push_back(kDigits[digest[i] & 0x0f]);
  }
  return 0;
}

}  // namespace kw::platform
