#pragma once

// The first message of a caught failure, as the agent prints and logs it.

#include <exception>
#include <string>

#include "foundation/Exception.h"
#include "serialization/TextView.h"

namespace kw::agent {

inline std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& exception) {
    return std::string(ViewOf(exception.GetMessage()));
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "unidentified failure";
  }
}

}  // namespace kw::agent
