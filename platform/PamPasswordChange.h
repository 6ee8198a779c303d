#pragma once

// Changes an account's password through PAM: the stand-in for the original
// platform's password change call. Only the local machine is served.
//
//   PamPasswordChange pam;                       // the system's configuration
//   PasswordChangeResult result = pam.ChangePassword(u"", u"alice", u"old", u"new");
//   if (!result.changed) Report(result.reason);
//
// The service is "kestrelward"; while the configuration has no file of that
// name PAM uses its "other" service. The conversation answers echoed
// prompts with the user name, hidden prompts with the old password while
// authenticating, and while changing: the first hidden prompt with the old
// password when the process is not root (the system's stack asks root for
// none), every other with the new one. Information and error texts are kept
// for the reason. After kPromptLimit prompts the conversation fails, so a
// stack that keeps asking cannot hang the caller. Copies of the answers are
// wiped once used. Texts are zero-terminated UTF-16, one byte per unit.

#include <string>

namespace kw::platform {

struct PasswordChangeResult {
  bool changed = false;
  // Why not: PAM's description of the failing step, with any messages the
  // stack sent. Never holds a password.
  std::string reason;
};

// The seam through which a password change reaches the system; tests
// substitute it.
class PasswordChangeSeam {
 public:
  virtual ~PasswordChangeSeam() = default;
  // Authenticates user with oldPassword on resource, then changes the
  // password to newPassword.
  virtual PasswordChangeResult ChangePassword(const char16_t* resource, const char16_t* user,
                                              const char16_t* oldPassword,
                                              const char16_t* newPassword) = 0;
};

class PamPasswordChange : public PasswordChangeSeam {
 public:
  static constexpr int kPromptLimit = 8;

  // configurationDirectory: where the PAM service files are read; empty
  // means the system's own.
  explicit PamPasswordChange(std::string configurationDirectory = std::string());

  PasswordChangeResult ChangePassword(const char16_t* resource, const char16_t* user,
                                      const char16_t* oldPassword, const char16_t* newPassword) override;

 private:
  std::string configurationDirectory_;
};

}  // namespace kw::platform
