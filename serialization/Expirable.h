#pragma once

// The lifetime record of every Serializable and the schedule of every Job:
// whether the holder is eternal, when it was created, when it expires, and
// what a user should do with it after expiry.
//
// A new record is eternal, created and expiring now, with the directive
// "Continue". SetLifetime(n) makes it mortal: created now, expiring n seconds
// later. A Job uses it as its schedule:
//
//   SetLifetime(12);                  // next run in 12 seconds
//   Reset();                          // new cycle: same period, starting now
//   sleep(SecondsToExpiry());         // until the next run
//
// Times are whole seconds since 1970 (Time). Not synchronised: one thread
// uses a record at a time.

#include <cstdint>

namespace kw {

class String;
class Time;

enum EXPIRED_USE_DIRECTIVE { EXPIRED_CONTINUE = 0, EXPIRED_DISCARD = 1 };

class Expirable {
 public:
  Expirable();
  Expirable(const Expirable& other) = default;
  Expirable& operator=(const Expirable& other) = default;
  virtual ~Expirable() = default;

  bool IsEternal() const { return eternal_; }
  void SetEternal(bool eternal) { eternal_ = eternal; }

  Time GetCreated() const;
  void SetCreated(const Time& created);
  Time GetExpires() const;
  void SetExpires(const Time& expires);

  EXPIRED_USE_DIRECTIVE GetExpiredUseDirective() const { return directive_; }
  void SetExpiredUseDirective(EXPIRED_USE_DIRECTIVE directive) { directive_ = directive; }
  // "Continue" or "Discard", the words of the serialized form.
  static String DirectiveName(EXPIRED_USE_DIRECTIVE directive);

  // Not eternal; created now, expiring seconds later.
  void SetLifetime(int64_t seconds);
  // Expires - Created, in seconds (negative when Expires lies before Created).
  int64_t GetLifetime() const { return expires_ - created_; }
  // Starts a new period of the same length: d = |Expires - Created|;
  // Created = now; Expires = now + d.
  void Reset();
  // Whole seconds from now until Expires; 0 when Expires is past.
  int64_t SecondsToExpiry() const;
  // Not eternal and Expires is not in the future.
  bool IsExpired() const;

 private:
  bool eternal_ = true;
  int64_t created_;
  int64_t expires_;
  EXPIRED_USE_DIRECTIVE directive_ = EXPIRED_CONTINUE;
};

}  // namespace kw
