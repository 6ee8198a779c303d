/*
 * Both constructors throw NotImplementedException through Refuse, so no HTTPTransaction is ever
 * constructed.
 */
#include "net/HTTPTransaction.h"

#include "foundation/Exception.h"

namespace kw {
namespace {

[[noreturn]] void Refuse() {
  throw NotImplementedException(
      String("HTTPTransaction::Transact() is deprecated. Use HTTPStream instead."));
}

}  // namespace

HTTPTransaction::HTTPTransaction(const URL&) { Refuse(); }

HTTPTransaction::HTTPTransaction(const HTTPRequest&) { Refuse(); }

}  // namespace kw
