/*
 * Finds out whether xdg-mime names this program's desktop entry as the default for Markdown, and
 * makes it so on request. Both commands derive the entry's file name from the context's
 * identifier, so the status compares against the same name that was registered. Registering builds
 * the entry's text, writes it to the applications folder and only then runs xdg-mime; the first
 * failure stops it and its text goes to the page.
 */
#include "settings/default_app.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/relaunch.h"
#include "platform/run_program.h"
#include "settings/desktop_entry.h"

namespace tavro::settings {
namespace {

constexpr const char* kMimeType = "text/markdown";

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  // A last non-blank character exists, since the first was found. For " ab\n" first is 1 and last
  // is 2, so the length is 2 - 1 + 1 = 2.
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::optional<std::filesystem::path> home_dir() {
  // An empty HOME counts as unset and falls through to the password database.
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return std::filesystem::path(entry->pw_dir);
  return std::nullopt;
}

// The flag is a Json value and not a bool because null is a third answer: the default is not
// known.
Json status(const char* method, Json is_default) {
  Json answer = Json::object();
  answer["method"] = method;
  answer["isDefault"] = std::move(is_default);
  return answer;
}

// xdg-mime's complaint, else its exit status.
std::string xdg_mime_failure(const platform::ProgramOutput& output) {
  const auto said = trimmed(output.err);
  if (!said.empty()) return "xdg-mime: " + std::string(said);
  return "xdg-mime ended with status " + std::to_string(output.exit_status);
}

}  // namespace

std::optional<std::filesystem::path> applications_dir() {
  // Only a value that starts with '/' is taken; an empty or relative one falls back to the home
  // folder.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return std::filesystem::path(data) / "applications";
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / "applications";
}

std::string desktop_file_name(const shell::Context& context) {
  return context.identifier + ".desktop";
}

Json default_app_status(const std::string& desktop_file) {
  auto output = platform::run_program({"xdg-mime", "query", "default", kMimeType});
  if (!output) return status("none", nullptr);
  // xdg-mime started but failed, so the method is still "set" while the default stays unknown.
  if (output->exit_status != 0) return status("set", nullptr);
  // The output is trimmed because it ends in a newline, which would make the comparison false.
  // Empty output, when there is no default, compares as false.
  return status("set", trimmed(output->out) == desktop_file);
}

std::expected<void, std::string> make_default_app(const std::filesystem::path& executable,
                                                  const std::filesystem::path& applications,
                                                  const std::string& desktop_file) {
  // The text comes first, so a path that no entry can hold is refused before a folder or file is
  // created.
  auto text = desktop_entry_text(executable.string());
  if (!text) return std::unexpected(text.error());
  std::error_code ec;
  std::filesystem::create_directories(applications, ec);
  if (ec) return std::unexpected(platform::os_error_text(ec.value()));
  if (auto written = platform::write_file((applications / desktop_file).string(), *text); !written)
    return std::unexpected(platform::os_error_text(written.error()));
  // The entry is on disk by now, so the name handed over refers to an existing file. If this step
  // fails, the written entry stays.
  auto output = platform::run_program({"xdg-mime", "default", desktop_file, kMimeType});
  if (!output) return std::unexpected(platform::os_error_text(output.error()));
  if (output->exit_status != 0) return std::unexpected(xdg_mime_failure(*output));
  return {};
}

void default_app_status_command(shell::AppHandle& app, shell::Request& request) {
  request.responder.resolve(default_app_status(desktop_file_name(app.context())));
}

void make_default_app_command(shell::AppHandle& app, shell::Request& request) {
  const auto executable = platform::current_executable();
  if (executable.empty()) {
    request.responder.reject("The program's own path cannot be found");
    return;
  }
  const auto applications = applications_dir();
  if (!applications) {
    request.responder.reject("The home folder cannot be found");
    return;
  }
  auto made = make_default_app(executable, *applications, desktop_file_name(app.context()));
  if (made)
    request.responder.resolve(nullptr);
  else
    request.responder.reject(made.error());
}

}  // namespace tavro::settings
