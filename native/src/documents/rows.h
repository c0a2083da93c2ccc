#pragma once
// The commands of documents and file operations, as rows of the page's
// command table.
#include <span>

#include "shell/command_table.h"

namespace tavro::documents {

std::span<const shell::CommandRow> document_commands();

}  // namespace tavro::documents
