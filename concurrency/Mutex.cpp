/*
 * Wraps a platform WaitableMutex held through a shared_ptr. Enter waits on it without limit and
 * turns a failed wait into a ThreadException carrying the platform error number; Leave releases
 * it, and the destructor drops the handle.
 */
#include "concurrency/Mutex.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "platform/WaitableMutex.h"

namespace kw {

Mutex::Mutex() { Native_Init(); }

// Copying throws before a handle is made, so no two Mutex objects ever share one WaitableMutex.
Mutex::Mutex(const Mutex&) { throw NotImplementedException("Copying of Mutex undefined."); }

Mutex& Mutex::operator=(const Mutex&) {
  throw NotImplementedException("Copying of Mutex undefined.");
}

Mutex::~Mutex() { Native_Release(); }

void Mutex::Enter() { Native_Enter(); }

void Mutex::Leave() { Native_Leave(); }

size_t Mutex::WaiterCount() const { return handle_->WaiterCount(); }

void Mutex::Native_Init() { handle_ = std::make_shared<platform::WaitableMutex>(); }

void Mutex::Native_Enter() {
  int error = 0;
  const uint32_t result = platform::WaitForObject(*handle_, platform::INFINITE, &error);
  if (result == platform::WAIT_FAILED) {
    TextBuilder text;
    text.Add("Waiting for the mutex failed in Mutex::Enter(). Windows returns error number: ")
        .AddNumber(error);
    throw ThreadException(text.ToString());
  }
}

void Mutex::Native_Leave() { handle_->Release(); }

void Mutex::Native_Release() { handle_.reset(); }

}  // namespace kw
