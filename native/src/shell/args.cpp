#include "shell/args.h"

namespace tavro::shell {

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view reason) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return out;
}

std::string missing_key_error(std::string_view command, std::string_view key) {
  std::string reason = "command ";
  reason.append(command).append(" missing required key ").append(key);
  return argument_error(command, key, reason);
}

}  // namespace tavro::shell
