/*
 * Answers the page's requests over the recent list. Each handler takes its steps in order, rejects
 * with the error text of the first one that fails, and otherwise resolves at the end, so a request
 * is settled once.
 */
#include "workspace/recents_commands.h"

#include "shell/args.h"
#include "workspace/recents_store.h"

namespace tavro::workspace {

void load_recents_command(shell::AppHandle& app, shell::Request& request) {
  const auto list = load_recents(app);
  if (!list) return request.responder.reject(list.error());
  request.responder.resolve(recents_to_json(*list));
}

void save_recents_command(shell::AppHandle& app, shell::Request& request) {
  constexpr const char* kCommand = "save_recents";
  constexpr const char* kKey = "recents";
  const auto it = request.args.find(kKey);
  if (it == request.args.end())
    return request.responder.reject(shell::missing_key_error(kCommand, kKey));
  // The whole argument is read before the store is touched, so a malformed list leaves the file as
  // it was.
  const auto list = read_recents_value(*it);
  if (!list) return request.responder.reject(shell::argument_error(kCommand, kKey, list.error()));
  const auto saved = save_recents(app, *list);
  if (!saved) return request.responder.reject(saved.error());
  request.responder.resolve(nullptr);
}

}  // namespace tavro::workspace
