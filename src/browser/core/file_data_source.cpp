#include "browser/core/file_data_source.h"

#include "base/file_system.h"
#include "browser/core/browser_doc.h"
#include "ui/file_clipboard.h"
#include "ui/runner.h"

#include <QMimeData>

#include <algorithm>

namespace velkarn::browser {
namespace {

constexpr const char* kOwnDataType = "application/x-velkarn-stored-items";

// The request comes in the middle of a paste or a drag, which a progress window would disturb. Below these
// limits the work is over before one would be of use.
constexpr std::uint64_t kQuickSize = 64 << 20;
constexpr std::uint64_t kQuickFiles = 1000;

/// Apart from the QMimeData, since the clipboard may delete that while a long decryption runs.
class Provider {
public:
    explicit Provider(const Objects& objects) : document_(objects.front()->document().WhileOpen())
    {
        for (const CEncryptedObject* object : objects)
            items_.push_back(&object->engine_item());
        const ItemCounts counts = CountItems(objects);
        quick_ = counts.size < kQuickSize && counts.files < kQuickFiles;
    }

    bool HasFiles() const { return !failed_ && !document_.expired(); }

    std::vector<xstring> Paths()
    {
        // A long call has the engine to itself; the receiver can ask again afterwards.
        if (!HasFiles() || (paths_.empty() && IsBusy()))
            return {};
        // A receiver may have moved the copies away.
        if (paths_.empty() || (!IsBusy() && !std::ranges::all_of(paths_, PathExists))) {
            paths_ = document_.lock()->DecryptForTransfer(items_, !quick_);
            failed_ = paths_.empty();
        }
        return paths_;
    }

private:
    const std::weak_ptr<CBrowserDoc> document_;
    std::vector<const IEncryptedItem*> items_;
    std::vector<xstring> paths_;
    bool quick_ = false;
    bool failed_ = false;
};

class FileDataSource final : public QMimeData {
public:
    explicit FileDataSource(const Objects& objects) : provider_(std::make_shared<Provider>(objects)) {}

    QStringList formats() const override
    {
        return provider_->HasFiles() ? FileMimeTypes(Transfer::Copy) << kOwnDataType : QStringList();
    }

private:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (!FileMimeTypes(Transfer::Copy).contains(type))
            return {};
        return EncodeFileMimeData(type, std::shared_ptr(provider_)->Paths(), Transfer::Copy);
    }

    const std::shared_ptr<Provider> provider_;
};

} // namespace

QMimeData* CreateFileDataSource(const Objects& objects)
{
    return new FileDataSource(objects);
}

bool IsFileDataSource(const QMimeData* data)
{
    return data && data->hasFormat(kOwnDataType);
}

} // namespace velkarn::browser
