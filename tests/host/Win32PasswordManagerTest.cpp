#include "host/Win32PasswordManager.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "platform/FaultInjection.h"
#include "platform/HostInfo.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;

// Opens the protected operation to the tests.
class Passwords : public Win32PasswordManager {
 public:
  using Win32PasswordManager::Win32PasswordManager;
  // If no resource is passed, an empty String is sent, which reaches the seam as "".
  void Change(const String& user, const String& oldPassword, const String& newPassword,
              const String& resource = String()) const {
    native_ChangePasswordForResource(user, oldPassword, newPassword, resource);
  }
};

std::string Narrow(const char16_t* text) {
  std::string bytes;
  // Keeps only the low byte of each UTF-16 unit, which is enough for the ASCII texts these tests
  // pass.
  for (; *text != 0; ++text) bytes.push_back(static_cast<char>(*text));
  return bytes;
}

// Records each call's four arguments as narrow strings, in the seam's own order. When refuse is
// set, it answers every call with changed false and refuse as the reason.
class RecordingSeam : public platform::PasswordChangeSeam {
 public:
  platform::PasswordChangeResult ChangePassword(const char16_t* resource, const char16_t* user,
                                                const char16_t* oldPassword, const char16_t* newPassword) override {
    calls.push_back({Narrow(resource), Narrow(user), Narrow(oldPassword), Narrow(newPassword)});
    platform::PasswordChangeResult result;
    result.changed = refuse.empty();
    result.reason = refuse;
    return result;
  }
  std::vector<std::vector<std::string>> calls;
  std::string refuse;
};

TEST(Win32PasswordManagerTest, ArgumentsReachTheSeamAsResourceUserOldNew) {
  auto seam = std::make_shared<RecordingSeam>();
  // The manager shares ownership of the seam, so the recorded calls can be read afterwards.
  const Passwords passwords(seam);
  passwords.Change("alice", "old pw", "new pw", String());
  passwords.Change("bob", "1", "2", platform::HostName());
  ASSERT_EQ(seam->calls.size(), 2u);
  EXPECT_EQ(seam->calls[0], (std::vector<std::string>{"", "alice", "old pw", "new pw"}));
  // The local host name is accepted as a resource and passed through unchanged.
  EXPECT_EQ(seam->calls[1], (std::vector<std::string>{StdText(platform::HostName()), "bob", "1", "2"}));
}

TEST(Win32PasswordManagerTest, BadArgumentsNeverReachTheSeam) {
  auto seam = std::make_shared<RecordingSeam>();
  const Passwords passwords(seam);
  // The length 9 keeps the embedded zero byte inside the text.
  const String zeroed("pass\0word", 9);
  EXPECT_THROW(passwords.Change("", "a", "b"), InvalidArgumentException);
  EXPECT_THROW(passwords.Change("alice", zeroed, "b"), InvalidArgumentException);
  EXPECT_THROW(passwords.Change("alice", "a", zeroed), InvalidArgumentException);
  EXPECT_THROW(passwords.Change(String("al\0ice", 6), "a", "b"), InvalidArgumentException);
  try {
    // Any other resource is rejected as NotImplemented, and the message quotes the resource name.
    passwords.Change("alice", "a", "b", "fileserver.example");
    ADD_FAILURE() << "no exception";
  } catch (const NotImplementedException& failure) {
    EXPECT_NE(StdText(failure.GetMessage()).find("'fileserver.example'"), std::string::npos);
  }
  {
    // Makes the first code-page conversion fail.
    ScopedFault conversion(FAULT_CODE_PAGE_CONVERSION);
    EXPECT_THROW(passwords.Change("alice", "a", "b"), EncodingException);
  }
  {
    // The empty resource needs no conversion: the old password is the third.
    ScopedFault thirdConversion(FAULT_CODE_PAGE_CONVERSION, 2);
    EXPECT_THROW(passwords.Change("alice", "a", "b"), EncodingException);
  }
  // No rejected or failing call reached the seam, so checks and conversions all happen before it
  // is called.
  EXPECT_TRUE(seam->calls.empty());
}

TEST(Win32PasswordManagerTest, RefusalRaisesSecurityExceptionWithoutPasswords) {
  auto seam = std::make_shared<RecordingSeam>();
  seam->refuse = "authentication: Authentication failure";
  const Passwords passwords(seam);
  try {
    passwords.Change("alice", "secret-old", "secret-new");
    ADD_FAILURE() << "no exception";
  } catch (const SecurityException& failure) {
    const std::string message = StdText(failure.GetMessage());
    EXPECT_NE(message.find("'alice'"), std::string::npos) << message;
    EXPECT_NE(message.find("Authentication failure"), std::string::npos) << message;
    // The reason is passed on, but neither password may appear in the message.
    EXPECT_EQ(message.find("secret"), std::string::npos) << message;
  }
}

// A private PAM configuration whose "kestrelward" service uses the test
// module with an accounts file of its own.
class PamFixture {
 public:
  // Writes an accounts file with two users and a "kestrelward" service file under pam.d. By
  // default the auth and password lines both load the test module with the accounts path. A
  // non-empty stack replaces those lines verbatim.
  explicit PamFixture(const std::string& stack = std::string()) {
    directory_.Write("accounts", "alice:old-secret\nbob:bob-secret\n");
    const std::string module = std::string(KW_TEST_PAM_MODULE) + " " + AccountsFile();
    const std::string lines = stack.empty() ? "auth required " + module + "\npassword required " + module + "\n" : stack;
    std::filesystem::create_directories(directory_.Path() / "pam.d");
    directory_.Write("pam.d/kestrelward", lines);
  }
  std::string AccountsFile() const { return (directory_.Path() / "accounts").string(); }
  std::string Accounts() const { return directory_.Read("accounts"); }
  // Each call builds a new PamPasswordChange bound to the fixture's private pam.d directory.
  Passwords Manager() const {
    return Passwords(std::make_shared<platform::PamPasswordChange>((directory_.Path() / "pam.d").string()));
  }

 private:
  TemporaryDirectory directory_;
};

TEST(Win32PasswordManagerTest, PamChangesThePasswordThroughTheTestModule) {
  PamFixture pam;
  pam.Manager().Change("alice", "old-secret", "new-secret");
  // Only alice's line changes, and bob's entry and the line order survive.
  EXPECT_EQ(pam.Accounts(), "alice:new-secret\nbob:bob-secret\n");
}

// A wrong old password leaves the account as it was, and says so.
TEST(Win32PasswordManagerTest, PamWrongOldPasswordRaisesAndChangesNothing) {
  PamFixture pam;
  try {
    pam.Manager().Change("alice", "wrong-guess", "new-secret");
    ADD_FAILURE() << "no exception";
  } catch (const SecurityException& failure) {
    const std::string message = StdText(failure.GetMessage());
    EXPECT_NE(message.find("'alice'"), std::string::npos) << message;
    EXPECT_EQ(message.find("wrong-guess"), std::string::npos) << message;
    EXPECT_EQ(message.find("new-secret"), std::string::npos) << message;
  }
  EXPECT_EQ(pam.Accounts(), "alice:old-secret\nbob:bob-secret\n");
  // An account the module does not know is refused in the same way.
  EXPECT_THROW(pam.Manager().Change("nobody-here", "x", "y"), SecurityException);
}

TEST(Win32PasswordManagerTest, PamRefusingStackRaises) {
  // pam_deny refuses in both stages, and the accounts file stays untouched.
  PamFixture pam("auth required pam_deny.so\npassword required pam_deny.so\n");
  EXPECT_THROW(pam.Manager().Change("alice", "old-secret", "new-secret"), SecurityException);
  EXPECT_EQ(pam.Accounts(), "alice:old-secret\nbob:bob-secret\n");
}

TEST(Win32PasswordManagerTest, PamStackThatKeepsPromptingIsCutOff) {
  // This fixture only supplies an accounts file, because the stack given to the second fixture is
  // used verbatim and must name one.
  PamFixture accounts;
  const std::string module = std::string(KW_TEST_PAM_MODULE) + " " + accounts.AccountsFile();
  PamFixture pam("auth required " + module + "\npassword required " + module + " endless\n");
  EXPECT_THROW(pam.Manager().Change("alice", "old-secret", "new-secret"), SecurityException);
}

// The system's own stack on a throwaway account: only as root and when asked.
class ThrowawayAccount {
 public:
  ThrowawayAccount() {
    // Creates the account without a home directory and sets its password through chpasswd.
    // Created() is true only if the whole shell command exits with 0.
    const std::string create = "useradd -M kwthrowaway && echo 'kwthrowaway:Old-pass-4711' | chpasswd";
    created_ = std::system(create.c_str()) == 0;
  }
  // Tries userdel -r first and falls back to plain userdel, with all output discarded.
  ~ThrowawayAccount() { std::system("userdel -r kwthrowaway >/dev/null 2>&1 || userdel kwthrowaway >/dev/null 2>&1"); }
  bool Created() const { return created_; }

 private:
  bool created_ = false;
};

TEST(Win32PasswordManagerTest, SystemStackChangesAThrowawayAccount) {
  const char* asked = std::getenv("KW_TEST_THROWAWAY_ACCOUNT");
  // Runs only when the effective user is root and the variable is exactly "1".
  if (::geteuid() != 0 || asked == nullptr || std::string(asked) != "1") {
    GTEST_SKIP() << "needs root and KW_TEST_THROWAWAY_ACCOUNT=1 (creates and removes an account)";
  }
  ThrowawayAccount account;
  ASSERT_TRUE(account.Created());
  // The default-constructed manager uses the system's PAM stack.
  Passwords system;
  system.Change("kwthrowaway", "Old-pass-4711", "New-pass-0815");
  // The new password authenticates (the change with it as the old one
  // succeeds), the old one no longer does.
  EXPECT_THROW(system.Change("kwthrowaway", "Old-pass-4711", "Other-pass-1"), SecurityException);
  system.Change("kwthrowaway", "New-pass-0815", "Final-pass-2");
}

}  // namespace
}  // namespace kw
