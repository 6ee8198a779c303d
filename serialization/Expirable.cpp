/*
 * Stores creation and expiry as whole seconds from the process clock and converts to Time only in
 * the accessors. SetLifetime and Reset restart the period from now. IsExpired and SecondsToExpiry
 * read the clock on every call.
 */
#include "serialization/Expirable.h"

#include "foundation/String.h"
#include "foundation/Time.h"
#include "platform/ProcessClock.h"

namespace kw {
namespace {

int64_t Now() { return platform::ProcessClock::NowSeconds(); }

}  // namespace

// expires_(created_) relies on created_ being declared before expires_ in the class.
Expirable::Expirable() : created_(Now()), expires_(created_) {}

Time Expirable::GetCreated() const {
  Time created(uint32_t{0});
  created.Set(created_);
  return created;
}

void Expirable::SetCreated(const Time& created) { created_ = created.GetSeconds(); }

Time Expirable::GetExpires() const {
  Time expires(uint32_t{0});
  expires.Set(expires_);
  return expires;
}

void Expirable::SetExpires(const Time& expires) { expires_ = expires.GetSeconds(); }

String Expirable::DirectiveName(EXPIRED_USE_DIRECTIVE directive) {
  return directive == EXPIRED_CONTINUE ? String("Continue") : String("Discard");
}

void Expirable::SetLifetime(int64_t seconds) {
  eternal_ = false;
  created_ = Now();
  // At now = 1000, SetLifetime(12) gives created 1000 and expires 1012.
  expires_ = created_ + seconds;
}

void Expirable::Reset() {
  // The absolute difference keeps the period positive: created 100 and expires 90 give a period of
  // 10, so Reset sets expires to now + 10.
  const int64_t period = expires_ >= created_ ? expires_ - created_ : created_ - expires_;
  created_ = Now();
  expires_ = created_ + period;
}

int64_t Expirable::SecondsToExpiry() const {
  const int64_t left = expires_ - Now();
  return left > 0 ? left : 0;
}

// Expiry at exactly now already counts as expired.
bool Expirable::IsExpired() const { return !eternal_ && expires_ <= Now(); }

}  // namespace kw
