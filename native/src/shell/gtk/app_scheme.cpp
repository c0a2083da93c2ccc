/*
 * Answers the web view's requests for the app scheme out of the embedded page. Registration gives
 * WebKit one handler and a borrowed pointer to the context record. Each request then runs through
 * the handler, which looks the address up and finishes it either with a not-found error or with a
 * stream over the file's bytes. The bytes outlive the handler because they are tied to the stream,
 * not to the call.
 */
#include "shell/gtk/app_scheme.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "platform/glib_holders.h"
#include "shell/asset_server.h"
#include "shell/page_script.h"

namespace tavro::shell {

using platform::adopt;
using platform::GErrorPtr;
using platform::GUriPtr;

namespace {

constexpr const char* kScheme = "tavro";

// What a request asks for: an asset of the page. None for another host or
// a missing file.
std::optional<ServedAsset> lookup(const Context& context, WebKitURISchemeRequest* request) {
  // No error location is passed: an address that does not parse gives null, which ends as "not
  // found" like a missing file.
  const GUriPtr parsed(
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr));
  // g_strcmp0 accepts a null host, so an address without one is turned away here too.
  if (!parsed || g_strcmp0(g_uri_get_host(parsed.get()), "localhost") != 0) return std::nullopt;
  if (!context.assets) return std::nullopt;
  return serve_asset(*context.assets, context.csp, g_uri_get_path(parsed.get()));
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto served = lookup(*static_cast<const Context*>(data), request);
  if (!served) {
    const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The stream reads the bytes in place and frees them when it is done.
  auto* bytes = new std::string(std::move(served->bytes));
  // The free function does nothing because the std::string attached below owns the buffer; freeing
  // it here as well would release it twice.
  const auto stream = adopt(g_memory_input_stream_new_from_data(
      bytes->data(), static_cast<gssize>(bytes->size()), [](gpointer) {}));
  g_object_set_data_full(G_OBJECT(stream.get()), "bytes", bytes,
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  const auto response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(bytes->size())));
  webkit_uri_scheme_response_set_content_type(response.get(), served->mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", kAppOrigin);
  if (served->csp)
    soup_message_headers_append(headers, "Content-Security-Policy", served->csp->c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const Context& context) {
  // The const_cast only fits the gpointer parameter, and the handler casts back to const. The null
  // destroy function leaves the record with the caller.
  webkit_web_context_register_uri_scheme(web_context, kScheme, on_scheme_request,
                                         const_cast<Context*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace tavro::shell
