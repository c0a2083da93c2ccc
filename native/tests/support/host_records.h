#pragma once
// Registers the process-wide records, empty, as the program does at start.
#include <memory>

#include "host/records.h"
#include "shell/records.h"

namespace tavro::testing {

inline void manage_host_records(shell::Records& records) {
  records.manage(std::make_shared<host::OpenState>());
  records.manage(std::make_shared<host::Lifecycle>());
  records.manage(std::make_shared<host::LastFocused>());
  records.manage(std::make_shared<host::Watchers>());
  records.manage(std::make_shared<host::PendingInstall>());
}

}  // namespace tavro::testing
