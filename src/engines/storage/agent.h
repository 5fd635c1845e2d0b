#pragma once

#include "components/component.h"

namespace velkarn::storage {

/// The container or the backup agent, which offer IStorageAgent and IStorageInformation.
ComponentPtr CreateAgent(const Guid& class_id, const xstring& name);

} // namespace velkarn::storage
