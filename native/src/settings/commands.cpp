/*
 * Answers the page's requests to read and to save the settings. Loading resolves straight from the
 * stored record; saving passes through finding the argument, reading it and storing it, and the
 * first step that fails rejects the request and ends the command.
 */
#include "settings/commands.h"

#include "settings/reader.h"
#include "settings/store.h"
#include "settings/writer.h"
#include "shell/args.h"

namespace tavro::settings {

void load_settings_command(shell::AppHandle& app, shell::Request& request) {
  request.responder.resolve(settings_to_json(load_settings(app)));
}

void save_settings_command(shell::AppHandle& app, shell::Request& request) {
  constexpr const char* kCommand = "save_settings";
  constexpr const char* kKey = "settings";
  const auto it = request.args.find(kKey);
  if (it == request.args.end()) {
    request.responder.reject(shell::missing_key_error(kCommand, kKey));
    return;
  }
  // Nothing is stored unless the whole value can be read.
  const auto settings = read_settings_value(*it);
  if (!settings) {
    request.responder.reject(shell::argument_error(kCommand, kKey, settings.error()));
    return;
  }
  const auto saved = save_settings(app, *settings);
  if (saved)
    request.responder.resolve(nullptr);
  else
    request.responder.reject(saved.error());
}

}  // namespace tavro::settings
