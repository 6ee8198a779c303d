// A PAM module for tests. Its accounts live in the file named by its first
// argument, one "user:password" line each. Authentication checks the
// password; a password change asks as the system's own module does (the
// current password in the preliminary pass when not root, the new one
// twice) and stores the new one. With the second argument "endless" the
// change keeps prompting until the conversation gives up.

#include <security/pam_ext.h>
#include <security/pam_modules.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using Accounts = std::map<std::string, std::string>;

Accounts Load(const std::string& file) {
  Accounts accounts;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) accounts[line.substr(0, colon)] = line.substr(colon + 1);
  }
  return accounts;
}

void Store(const std::string& file, const Accounts& accounts) {
  std::ofstream out(file, std::ios::trunc);
  for (const auto& [user, password] : accounts) out << user << ':' << password << '\n';
}

int CheckPassword(pam_handle_t* handle, const std::string& file, int item, const char* prompt) {
  const char* user = nullptr;
  if (pam_get_user(handle, &user, nullptr) != PAM_SUCCESS || user == nullptr) return PAM_USER_UNKNOWN;
  const Accounts accounts = Load(file);
  const auto account = accounts.find(user);
  if (account == accounts.end()) return PAM_USER_UNKNOWN;
  const char* password = nullptr;
  const int status = pam_get_authtok(handle, item, &password, prompt);
  if (status != PAM_SUCCESS) return status;
  return password != nullptr && account->second == password ? PAM_SUCCESS : PAM_AUTH_ERR;
}

}  // namespace

extern "C" {

PAM_EXTERN int pam_sm_authenticate(pam_handle_t* handle, int, int argc, const char** argv) {
  if (argc < 1) return PAM_SERVICE_ERR;
  return CheckPassword(handle, argv[0], PAM_AUTHTOK, nullptr);
}

PAM_EXTERN int pam_sm_setcred(pam_handle_t*, int, int, const char**) { return PAM_SUCCESS; }

PAM_EXTERN int pam_sm_chauthtok(pam_handle_t* handle, int flags, int argc, const char** argv) {
  if (argc < 1) return PAM_SERVICE_ERR;
  const std::string file = argv[0];
  if (argc > 1 && std::string(argv[1]) == "endless") {
    for (;;) {
      char* answer = nullptr;
      if (pam_prompt(handle, PAM_PROMPT_ECHO_OFF, &answer, "Again: ") != PAM_SUCCESS) return PAM_CONV_ERR;
      free(answer);
    }
  }
  if (flags & PAM_PRELIM_CHECK) {
    if (getuid() == 0) return PAM_SUCCESS;
    return CheckPassword(handle, file, PAM_OLDAUTHTOK, "Current password: ");
  }
  const char* user = nullptr;
  if (pam_get_user(handle, &user, nullptr) != PAM_SUCCESS || user == nullptr) return PAM_USER_UNKNOWN;
  const char* password = nullptr;
  const int status = pam_get_authtok(handle, PAM_AUTHTOK, &password, nullptr);
  if (status != PAM_SUCCESS) return status;
  Accounts accounts = Load(file);
  accounts[user] = password;
  Store(file, accounts);
  return PAM_SUCCESS;
}

}  // extern "C"
