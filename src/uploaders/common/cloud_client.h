#pragma once

#include "suite/options.h"
#include "uploaders/common/authorization.h"
#include "uploaders/common/https.h"

namespace velkarn::uploader {

/// What a service's client needs to know to get and keep its tokens.
struct Service {
    SignIn sign_in;
    xstring client_secret;
    xstring token_host;
    xstring token_path;
    StringOption saved_token;
    /// The service also hands out a refresh token, and that is the one to save.
    bool refreshes = true;
    bool refresh_names_redirect = false;
    /// What follows the host name in "OPERATION: failed to connect to HOST".
    xstring connect_failure_end = u".";
};

/// The OAuth 2.0 half of a client, which the three services share. A subclass adds the upload.
class CloudClient {
public:
    virtual ~CloudClient() = default;

    const SignIn& sign_in() const { return service_.sign_in; }

    /// True when the saved token has given an access token.
    virtual bool GetSavedToken() { return UseRefreshToken(); }
    void GetAccessToken(const xstring& code);
    /// Returns only when the service has said that it holds the file.
    virtual void Upload(UploadSource& file) = 0;

    void SaveToken() const;
    void ForgetToken();

protected:
    CloudClient(Service service, const AbortSignal& abort) : service_(std::move(service)), https_(abort) {}

    /// Tells the service that the token is no longer wanted. Never throws.
    virtual void DisableToken() noexcept {}

    const Service& service() const { return service_; }
    HttpsSession& https() { return https_; }
    /// Refuses a token that could not stand in a header.
    void set_access_token(const xstring& token);
    xstring authorization_header() const { return u"Authorization: Bearer " + access_token_; }

private:
    using Form = std::vector<std::pair<const char16_t*, xstring>>;

    bool UseRefreshToken();
    json_object PostTokenForm(const xstring& operation, const Form& grant, bool with_redirect);

    Service service_;
    HttpsSession https_;
    xstring access_token_;
    xstring refresh_token_;
    bool new_refresh_token_ = false;
};

/// Throws `missing` unless the answer holds the text member by which a service confirms a request.
const xstring& RequireMember(const json_object& answer, const xstring& name, const xstring& missing);

} // namespace velkarn::uploader
