#pragma once

// Changes account passwords through PAM (platform/PamPasswordChange.h): it
// authenticates the user with the old password, then changes it. Only the
// local machine is served: the resource "" or the machine's host name.
//
//   class Passwords : public Win32PasswordManager {
//    public:
//     void Change(const String& user, const String& oldPw, const String& newPw) const {
//       native_ChangePasswordForResource(user, oldPw, newPw, String());
//     }
//   };
//
// The name is the one callers know; it keeps no state beyond the seam it
// works through, which copies share.

#include <memory>

#include "host/PasswordManager.h"
#include "platform/PamPasswordChange.h"

namespace kw {

class Win32PasswordManager : public PasswordManager {
 public:
  // Works through the system's PAM configuration.
  Win32PasswordManager();
  // Works through seam (tests pass a fake or a private PAM configuration).
  explicit Win32PasswordManager(std::shared_ptr<platform::PasswordChangeSeam> seam);
  Win32PasswordManager(const Win32PasswordManager& other) = default;
  Win32PasswordManager* Clone() const override { return new Win32PasswordManager(*this); }

 protected:
  // Converts the four texts to UTF-16 (new password, user, old password,
  // resource; a failed conversion passes out its EncodingException), then
  // has the seam change the password, giving it resource, user, old, new.
  // Failures: InvalidArgumentException for an empty user name or a text
  // holding a zero byte (nothing reaches PAM); NotImplementedException for a
  // resource other than "" or the host name; SecurityException naming the
  // user and the system's reason when the change is refused.
  void native_ChangePasswordForResource(const String& user, const String& oldPassword,
                                        const String& newPassword, const String& resource) const override;

 private:
  std::shared_ptr<platform::PasswordChangeSeam> seam_;
};

}  // namespace kw
