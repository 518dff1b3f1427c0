// file_error.h -- runs a file operation that must fail and hands back the
// platform::FileError it threw, for the tests to check code, line and text.
#pragma once

#include <gtest/gtest.h>

#include "platform/platform.h"

template <class Operation>
platform::FileError ExpectFileError(Operation operation) {
  try {
    operation();
  } catch (const platform::FileError& e) {
    return e;
  }
  ADD_FAILURE() << "no platform::FileError was thrown";
  return platform::FileError{0, 0, ""};
}
