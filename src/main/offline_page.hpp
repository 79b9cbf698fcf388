#pragma once

#include "framework/window.hpp"

#include <glib.h>

#include <string>
#include <string_view>

namespace shell {

// The status number that the offline page shows for a failed load, in the
// numbering that the panel's support texts use (13 = host not resolved,
// 12 = connection refused, ...). kLoadCancelled means no page is shown.
inline constexpr int kLoadCancelled = 14;
int load_error_status(GQuark domain, int code);
int tls_error_status(unsigned certificate_flags);
// Either of the above, for a failure as the window layer reports it: a GError
// domain's name and code, or "tls" with the certificate flags.
int load_failure_status(const framework::LoadFailure& failure);

// The bilingual offline notice with a retry button and an automatic retry
// every 10 seconds to `retry_url`.
std::string offline_page_html(std::string_view title, int status, std::string_view retry_url);

// Text for HTML content and attribute values: & < > " become entities.
std::string html_escape(std::string_view text);

// A double-quoted script literal whose value is `text`, safe inside a
// <script> element: nothing in it can end the string or the element.
std::string script_string_literal(std::string_view text);

}  // namespace shell
