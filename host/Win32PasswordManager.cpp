/*
 * Changes a local account's password. It checks the four texts, turns them into zero-terminated
 * UTF-16 copies that are wiped on destruction, and passes these to the password-change seam. A
 * refused change becomes a SecurityException. The seam is held by a shared pointer, so copies made
 * by Clone work through the same seam object.
 */
#include "host/Win32PasswordManager.h"

#include <vector>

#include "foundation/Exception.h"
#include "foundation/UnicodeBuffer.h"
#include "platform/HostInfo.h"

namespace kw {
namespace {

// Every byte up to Length is scanned rather than stopping at the first zero, so an embedded zero
// is found.
bool HoldsZeroByte(const String& text) {
  for (int i = 0; i < text.Length(); ++i)
    if (text.Data()[i] == '\0') return true;
  return false;
}

// The units of text with a terminating zero, wiped when it goes.
class WideText {
 public:
  // The vector is sized one unit beyond the text and zero-filled, so its last unit stays the
  // terminator.
  explicit WideText(const UnicodeBuffer& text) : units_(text.UnitCount() + 1, 0) {
    for (unsigned i = 0; i < text.UnitCount(); ++i) units_[i] = static_cast<char16_t>(text.UnitAt(i));
  }
  ~WideText() {
    // Writing through a volatile pointer keeps the zeroing of the password units from being
    // dropped as a store to memory that is about to be freed.
    volatile char16_t* unit = units_.data();
    for (size_t i = 0; i < units_.size(); ++i) unit[i] = 0;
  }
  // Copying is deleted, so no second, unwiped vector of the same units can be made.
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;
  const char16_t* Get() const { return units_.data(); }

 private:
  std::vector<char16_t> units_;
};

}  // namespace

Win32PasswordManager::Win32PasswordManager() : seam_(std::make_shared<platform::PamPasswordChange>()) {}

Win32PasswordManager::Win32PasswordManager(std::shared_ptr<platform::PasswordChangeSeam> seam)
    : seam_(std::move(seam)) {}

void Win32PasswordManager::native_ChangePasswordForResource(const String& user, const String& oldPassword,
                                                            const String& newPassword,
                                                            const String& resource) const {
  // The conversions run before any check, so an encoding failure is reported ahead of an empty
  // user name or a zero byte.
  const UnicodeBuffer wideNew(newPassword);
  const UnicodeBuffer wideUser(user);
  const UnicodeBuffer wideOld(oldPassword);
  const UnicodeBuffer wideResource(resource);
  if (user.Length() == 0) {
    throw InvalidArgumentException(String("Win32PasswordManager::native_ChangePasswordForResource() needs a user name."));
  }
  // PAM reads zero-terminated texts: a zero byte would cut the password and
  // set another one than asked.
  if (HoldsZeroByte(user) || HoldsZeroByte(oldPassword) || HoldsZeroByte(newPassword) || HoldsZeroByte(resource)) {
    throw InvalidArgumentException(
        String("Win32PasswordManager::native_ChangePasswordForResource() was given a text holding a zero byte."));
  }
  // An empty resource means the local machine; any other resource must equal the host name
  // exactly.
  if (resource.Length() != 0 && !(resource == platform::HostName())) {
    throw NotImplementedException(String("Win32PasswordManager::native_ChangePasswordForResource() serves only the "
                                         "local machine, not '") +
                                  resource + String("'."));
  }
  const WideText resourceText(wideResource), userText(wideUser), oldText(wideOld), newText(wideNew);
  const platform::PasswordChangeResult result =
      seam_->ChangePassword(resourceText.Get(), userText.Get(), oldText.Get(), newText.Get());
  if (!result.changed) {
    throw SecurityException(String("Could not change the password of user '") + user + String("': ") +
                            String(result.reason.c_str()));
  }
}

}  // namespace kw
