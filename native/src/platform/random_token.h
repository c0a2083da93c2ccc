#pragma once

#include <string>

namespace tavro::platform {

// 32 bytes from the system's secure random source as 64 lowercase hex
// digits: a name nobody can guess, for keys and one-time addresses. Ends the
// program when the random source cannot be started.
std::string random_token();

}  // namespace tavro::platform
