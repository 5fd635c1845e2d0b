#pragma once

#include "uploaders/common/abort_signal.h"

#include <functional>

namespace velkarn::uploader {

/// How a service lets its user sign in through the browser.
struct SignIn {
    xstring service; ///< Its name, for pages and messages.
    std::uint16_t port;
    xstring page;  ///< Host and path.
    xstring scope; ///< Empty when the service has none.
    xstring client_id;
    bool describes_errors;

    xstring redirect_uri() const;
};

using OpenBrowser = std::function<void(const xstring& url)>;

/// Opens the service's page and waits on the local port for the browser to come back with the code. Only an
/// answer that carries this run's random `state` is believed. `file` is named on the page of a refusal.
xstring GetAuthorizationCode(const SignIn& sign_in, const xstring& file, const OpenBrowser& open_browser,
                             const AbortSignal& abort);

} // namespace velkarn::uploader
