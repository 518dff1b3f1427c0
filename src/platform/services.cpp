// services.cpp -- the one table of platform services in use.
#include "platform/platform.h"

namespace platform {

Services& Sys() {
  static Services services;
  return services;
}

}  // namespace platform
