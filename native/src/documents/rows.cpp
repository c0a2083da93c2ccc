#include "documents/rows.h"

#include "documents/documents.h"
#include "documents/file_ops.h"

namespace tavro::documents {
namespace {

constexpr shell::CommandRow kRows[] = {
    // A task: a big note read on the main thread would hold up every window.
    {"read_file", read_file_command, shell::RunsOn::TaskPool},
    {"save_file", save_file_command, shell::RunsOn::Caller},
    {"create_file", create_file_command, shell::RunsOn::Caller},
    {"create_dir", create_dir_command, shell::RunsOn::Caller},
    {"rename_path", rename_path_command, shell::RunsOn::Caller},
    {"reveal_in_finder", reveal_in_finder_command, shell::RunsOn::Caller},
};

}  // namespace

std::span<const shell::CommandRow> document_commands() { return kRows; }

}  // namespace tavro::documents
