#pragma once

#include "uploaders/common/upload_run.h"

namespace velkarn::uploader {

/// The whole of an uploader's main(). Without a display it shows nothing and writes its error to standard
/// error.
int UploaderMain(int argc, char** argv, const char* icon, MakeClient make_client);

} // namespace velkarn::uploader
