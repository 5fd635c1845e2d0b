#pragma once

#include "base/error.h"
#include "platform/descriptor.h"

namespace velkarn::shredding_queue {

/// The object in hand, or a folder on its way to it, is no longer the one that was queued: a link or another
/// folder has taken its place. Such an object is left as it is and never tried again.
class object_replaced : public app_error {
public:
    object_replaced();
    std::unique_ptr<generic_error> clone() const override;
};

/// Opens the folder of a queued object from the root, through no link. The folders of the queues are
/// absolute and free of links, so a folder that was swapped for a link since the object was queued leads
/// nowhere; that throws object_replaced. Whatever is renamed, opened or removed is then reached relative to
/// this folder, without following a link.
platform::Descriptor ReachRecordFolder(const xstring& folder);

/// The same, without throwing: ELOOP when a link stands in the way.
platform::Result<platform::Descriptor> OpenRecordFolder(const xstring& folder);

} // namespace velkarn::shredding_queue
