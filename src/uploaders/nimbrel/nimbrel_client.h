#pragma once

#include "uploaders/common/cloud_client.h"

namespace velkarn::uploader {

/// Uploads into the folder "Velkarn Backup", as one multipart request.
class NimbrelClient final : public CloudClient {
public:
    explicit NimbrelClient(const AbortSignal& abort);

    void Upload(UploadSource& file) override;

private:
    /// The identifier of the backup folder, which is made when there is none.
    xstring CheckFolder();
    xstring CreateFolder();
    const xstring& host() const { return service().token_host; }
};

} // namespace velkarn::uploader
