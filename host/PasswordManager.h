#pragma once

// The interface through which the agent changes the password of an account,
// on the local machine or on a named server or domain (the resource).
//
//   class MyPasswords : public PasswordManager { ... };   // see Win32PasswordManager

#include "foundation/Object.h"
#include "foundation/String.h"

namespace kw {

class PasswordManager : public Object {
 public:
  PasswordManager() = default;
  PasswordManager(const PasswordManager&) : Object() {}
  PasswordManager& operator=(const PasswordManager&) { return *this; }
  ~PasswordManager() override = default;

 protected:
  // Changes user's password from oldPassword to newPassword on resource.
  virtual void native_ChangePasswordForResource(const String& user, const String& oldPassword,
                                                const String& newPassword, const String& resource) const = 0;
};

}  // namespace kw
