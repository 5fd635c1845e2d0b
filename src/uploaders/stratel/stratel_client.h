#pragma once

#include "uploaders/common/cloud_client.h"

namespace velkarn::uploader {

/// Puts the file into the application's own folder at the service.
class StratelClient final : public CloudClient {
public:
    explicit StratelClient(const AbortSignal& abort);

    void Upload(UploadSource& file) override;

private:
    xstring api_host_;
};

} // namespace velkarn::uploader
