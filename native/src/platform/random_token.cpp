/*
 * Turns fresh random bytes from libsodium into a hex string.
 */
#include "platform/random_token.h"

#include <sodium.h>

#include "platform/fatal.h"

namespace tavro::platform {

std::string random_token() {
  // A repeated call answers 1, so only a negative result is a failure.
  if (sodium_init() < 0) fatal("libsodium failed to start");
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace tavro::platform
