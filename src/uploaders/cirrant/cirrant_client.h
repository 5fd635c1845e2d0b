#pragma once

#include "uploaders/common/cloud_client.h"

namespace velkarn::uploader {

/// Cirrant has no refresh tokens: the access token itself is saved, checked at each start and revoked at the
/// end.
class CirrantClient final : public CloudClient {
public:
    explicit CirrantClient(const AbortSignal& abort);

    bool GetSavedToken() override;
    void Upload(UploadSource& file) override;

private:
    void DisableToken() noexcept override;
    HttpsRequest AccountRequest(const xstring& path) const;

    xstring content_host_;
};

} // namespace velkarn::uploader
