#pragma once

#include "recovery/scan/container_parameters.h"
#include "recovery/scan/scanner.h"

namespace velkarn::recovery {

enum PageId { kStartPage, kComponentsPage, kTargetDirPage, kReadyToScanPage, kScanningPage, kDonePage };

/// What the pages gather, each for those after it.
struct WizardState {
    xstring damaged_file;
    ContainerParameters parameters;
    xstring target_folder;
    SecretBytes key;
    std::optional<CScanner> scanner;
};

} // namespace velkarn::recovery
