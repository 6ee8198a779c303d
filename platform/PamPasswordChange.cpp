/*
 * Changes a password by running one PAM transaction in which authentication and then the token
 * change are answered by an in-process conversation callback instead of a terminal. ChangePassword
 * narrows the texts, wraps both passwords in Secret objects that wipe themselves, and hands a
 * Conversation to PAM as the callback's data pointer. Converse reads the stage field, which
 * ChangePassword switches between pam_authenticate and pam_chauthtok, to pick which password a
 * hidden prompt gets. Texts the stack sends collect in the same Conversation, and Failure appends
 * them to a failure reason.
 */
#include "platform/PamPasswordChange.h"

#include <security/pam_appl.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace kw::platform {
namespace {

// One byte per unit (units above 0xFF do not come from single-byte text).
std::string Narrow(const char16_t* text) {
  std::string bytes;
  if (text == nullptr) return bytes;
  for (const char16_t* unit = text; *unit != 0; ++unit) bytes.push_back(static_cast<char>(*unit & 0xFF));
  return bytes;
}

// A password copy that is wiped when it goes.
class Secret {
 public:
  explicit Secret(const char16_t* text) : text_(Narrow(text)) {}
  // explicit_bzero is not dropped as a dead store, so the bytes are overwritten before the
  // string's buffer is freed.
  ~Secret() { ::explicit_bzero(text_.data(), text_.size()); }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

enum class Stage { kAuthenticating, kChanging };

// Shared between ChangePassword and Converse through PAM's data pointer; the pointers borrow
// ChangePassword's locals, which are still alive when pam_end runs.
struct Conversation {
  const std::string* user = nullptr;
  const Secret* oldPassword = nullptr;
  const Secret* newPassword = nullptr;
  Stage stage = Stage::kAuthenticating;
  // Set once the old password has been given during the change stage, so the later hidden prompts
  // (such as the new password and its repetition) get the new one.
  bool oldGivenWhileChanging = false;
  // Counts answered prompts over both stages together; information and error texts are not
  // counted.
  int prompts = 0;
  std::string messages;
};

const std::string& HiddenAnswer(Conversation& conversation) {
  if (conversation.stage == Stage::kAuthenticating) return conversation.oldPassword->Text();
  // For a non-root caller while changing, the first hidden prompt gets the old password and the
  // second and third get the new one; as root, every hidden prompt while changing gets the new
  // one.
  if (!conversation.oldGivenWhileChanging && ::getuid() != 0) {
    conversation.oldGivenWhileChanging = true;
    return conversation.oldPassword->Text();
  }
  return conversation.newPassword->Text();
}

void FreeResponses(pam_response* responses, int count) {
  for (int i = 0; i < count; ++i) {
    if (responses[i].resp != nullptr) {
      ::explicit_bzero(responses[i].resp, std::strlen(responses[i].resp));
      std::free(responses[i].resp);
    }
  }
  std::free(responses);
}

int Converse(int count, const pam_message** messages, pam_response** answers, void* data) {
  Conversation& conversation = *static_cast<Conversation*>(data);
  // Rejects a count outside PAM's range before it sizes the allocation.
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  // calloc zeroes the array, so every slot's resp starts null and resp_retcode 0, including the
  // slots of texts that get no answer.
  auto* responses = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
  if (responses == nullptr) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const pam_message& message = *messages[i];
    const std::string* answer = nullptr;
    switch (message.msg_style) {
      case PAM_PROMPT_ECHO_ON: answer = conversation.user; break;
      case PAM_PROMPT_ECHO_OFF: answer = &HiddenAnswer(conversation); break;
      case PAM_ERROR_MSG:
      case PAM_TEXT_INFO:
        if (message.msg != nullptr) {
          if (!conversation.messages.empty()) conversation.messages += "; ";
          conversation.messages += message.msg;
        }
        // Information and error texts get no response; their slot stays null.
        continue;
      // Any other style, a binary prompt for one, aborts the conversation and frees what was
      // answered so far.
      default: FreeResponses(responses, count); return PAM_CONV_ERR;
    }
    // With kPromptLimit at 8, the ninth prompt of the whole transaction fails the conversation,
    // and the pending PAM call then returns an error.
    if (++conversation.prompts > PamPasswordChange::kPromptLimit) {
      FreeResponses(responses, count);
      return PAM_CONV_ERR;
    }
    responses[i].resp = ::strdup(answer->c_str());
    if (responses[i].resp == nullptr) {
      FreeResponses(responses, count);
      return PAM_BUF_ERR;
    }
  }
  *answers = responses;
  return PAM_SUCCESS;
}

PasswordChangeResult Failure(pam_handle_t* handle, const char* step, int status, const Conversation& conversation) {
  PasswordChangeResult result;
  // For example "authentication: " followed by PAM's text for status, then the collected texts in
  // parentheses.
  result.reason = std::string(step) + ": " + ::pam_strerror(handle, status);
  if (!conversation.messages.empty()) result.reason += " (" + conversation.messages + ")";
  return result;
}

}  // namespace

PamPasswordChange::PamPasswordChange(std::string configurationDirectory)
    : configurationDirectory_(std::move(configurationDirectory)) {}

// The resource argument is ignored; only this machine's PAM stack is asked.
PasswordChangeResult PamPasswordChange::ChangePassword(const char16_t*, const char16_t* user,
                                                       const char16_t* oldPassword,
                                                       const char16_t* newPassword) {
  const std::string userName = Narrow(user);
  const Secret oldSecret(oldPassword);
  const Secret newSecret(newPassword);
  Conversation conversation;
  conversation.user = &userName;
  conversation.oldPassword = &oldSecret;
  conversation.newPassword = &newSecret;
  const pam_conv conv{Converse, &conversation};
  pam_handle_t* handle = nullptr;
  // A null directory lets PAM read the system's own configuration.
  int status = ::pam_start_confdir("kestrelward", userName.c_str(), &conv,
                                   configurationDirectory_.empty() ? nullptr : configurationDirectory_.c_str(),
                                   &handle);
  if (status != PAM_SUCCESS) {
    PasswordChangeResult result = Failure(handle, "pam_start", status, conversation);
    // pam_start can fail after creating a handle, so it is ended here as well.
    if (handle != nullptr) ::pam_end(handle, status);
    return result;
  }
  PasswordChangeResult result;
  status = ::pam_authenticate(handle, 0);
  if (status != PAM_SUCCESS) {
    result = Failure(handle, "authentication", status, conversation);
  } else {
    // Switches the hidden-prompt answers before pam_chauthtok asks its first question.
    conversation.stage = Stage::kChanging;
    status = ::pam_chauthtok(handle, 0);
    if (status != PAM_SUCCESS) {
      result = Failure(handle, "password change", status, conversation);
    } else {
      result.changed = true;
    }
  }
  ::pam_end(handle, status);
  return result;
}

}  // namespace kw::platform
