#pragma once

#include "base/json.h"
#include "uploaders/common/abort_signal.h"
#include "uploaders/common/upload_source.h"

#include <memory>

namespace velkarn::uploader {

/// The user agent, and the caption of every error.
inline constexpr const char* kUploaderName = "Velkarn Backup Uploader";

struct HttpsRequest {
    const char* method = "POST";
    xstring host;
    xstring path; ///< With its query, already encoded.
    std::vector<xstring> headers;
    /// The body is `body`, then the contents of `file`, then `tail`; the texts go as UTF-8.
    xstring body;
    UploadSource* file = nullptr;
    xstring tail;
};

/// The first line of the error for each stage at which a request can fail.
struct FailureTexts {
    xstring connect;
    xstring send;
    xstring receive;

    /// "OPERATION: send request failed." and its like. `connect_end` follows the host name.
    static FailureTexts of(const xstring& operation, const xstring& host, const xstring& connect_end = u".");
    static FailureTexts of_upload(const xstring& connect);
};

/// Requests to a service, with verified certificates and no redirects. Connections are kept between requests.
class HttpsSession {
public:
    explicit HttpsSession(const AbortSignal& abort);

    /// The body of the answer, whatever its status.
    xstring send(const HttpsRequest& request, const FailureTexts& texts);
    json_object ReadJSON(const HttpsRequest& request, const FailureTexts& texts);

private:
    const AbortSignal& abort_;
    std::unique_ptr<void, void (*)(void*)> handle_;
};

} // namespace velkarn::uploader
