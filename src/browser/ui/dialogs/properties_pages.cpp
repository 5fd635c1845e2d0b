#include "browser/ui/dialogs/properties_pages.h"

#include "base/number_text.h"
#include "base/path.h"
#include "browser/core/browser_doc.h"
#include "ui/dialogs.h"
#include "ui/text.h"

#include <QFormLayout>
#include <QGroupBox>

namespace velkarn::browser {
namespace {

constexpr std::pair<std::uint8_t, const char*> kKeyKindTexts[] = {
    {key_kind::kGroup, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_GROUP"},
    {key_kind::kComposite, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_COMPOSITE"},
    {key_kind::kPassword, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_PASSWORD_8"},
    {key_kind::kBinaryKey, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_BINARY_KEY_8"},
    {key_kind::kYubikey, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_YUBIKEY"},
};

constexpr std::pair<Guid, const char*> kKeyIdentifierTexts[] = {
    {IDENT_PASSWORD, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_PASSWORD"},
    {IDENT_LOWERCASE_PASSWORD, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_LOWERCASE_PASSWORD"},
    {IDENT_FILE_BASED_KEY, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_FILE_BASED_KEY"},
    {IDENT_BINARY_KEY, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_BINARY_KEY"},
    {IDENT_PUBLIC_KEY, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_PUBLIC_KEY"},
    {IDENT_YUBIKEY, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_YUBIKEY"},
    {IDENT_YUBIKEY_PASSWORD, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_YUBIKEY_PASSWORD"},
    {IDENT_PROTECTED_KEY, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_PROTECTED_KEY"},
};

QLabel* ValueLabel(const QString& text, const char* name)
{
    QLabel* label = PlainLabel(text, name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void AddRow(QFormLayout* form, const char* label_key, const QString& value, const char* name = "")
{
    // Labels of one width line up the values of all groups.
    constexpr int kLabelCharacters = 18;
    QLabel* label = PlainLabel(Text(label_key));
    label->setMinimumWidth(kLabelCharacters * label->fontMetrics().averageCharWidth());
    form->addRow(label, ValueLabel(value, name));
}

QFormLayout* AddGroup(QVBoxLayout* page, const char* title_key)
{
    auto* group = new QGroupBox(Text(title_key));
    page->addWidget(group);
    return new QFormLayout(group);
}

QFrame* NewRule()
{
    auto* rule = new QFrame;
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return rule;
}

QString TimeText(std::optional<std::int64_t> seconds)
{
    return seconds ? DateTimeText(*seconds) : QString();
}

QString BitsText(std::uint32_t bytes)
{
    return bytes ? QString::number(bytes * 8ULL) + ' ' + Text("COMMON.BITS") : QString();
}

QString SpaceText(std::uint64_t bytes)
{
    return ToQt(Format(u"%s (%s)", FormatNumber(bytes), SizeToText(bytes)));
}

const char* ChainingModeKey(ChainingMode mode)
{
    switch (mode) {
    case ChainingMode::Ecb: return "COMMON.CIPHER_MODE_ECB";
    case ChainingMode::Cbc: return "COMMON.CIPHER_MODE_CBC";
    case ChainingMode::Cfb: return "COMMON.CIPHER_MODE_CFB";
    case ChainingMode::Ofb: return "COMMON.CIPHER_MODE_OFB";
    case ChainingMode::Ctr: return "COMMON.CIPHER_MODE_CTR";
    }
    return "COMMON.CIPHER_MODE_UNKNOWN";
}

void AddContentCounts(QFormLayout* form, const ContentCounts& counts)
{
    const auto add = [&](const char* key, std::uint32_t count, const char* name) {
        AddRow(form, key, ToQt(FormatNumber(count)), name);
    };
    add("BROWSER.PROPERTIES_STATISTICS_FOLDERS", counts.folders, "folders");
    add("BROWSER.PROPERTIES_STATISTICS_FILES", counts.files, "files");
    add("BROWSER.PROPERTIES_STATISTICS_DELETED_FOLDERS", counts.deleted_folders, "deletedFolders");
    add("BROWSER.PROPERTIES_STATISTICS_DELETED_FILES", counts.deleted_files, "deletedFiles");
    add("BROWSER.PROPERTIES_STATISTICS_THUMBNAILS", counts.thumbnails, "thumbnails");
    add("BROWSER.PROPERTIES_STATISTICS_DESCRIPTIONS", counts.descriptions, "descriptions");
    add("BROWSER.PROPERTIES_STATISTICS_KEYWORDS", counts.keywords, "keywords");
    form->addRow(NewRule());
}

} // namespace

QWidget* NewGeneralPage(const CBrowserDoc& document)
{
    const DocumentInfo& info = document.info();
    const ItemCounts counts = document.GetStatistics();
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    auto* names = new QVBoxLayout;
    names->addWidget(BoldFont(new ElidedLabel(ToQt(GetFileName(document.path())), "fileName"), 1.2));
    names->addWidget(ValueLabel(ToQt(document.GetKindText()), "kind"));
    form->addRow(IconLabel(document.IsBackup() ? "backup" : "container"), names);
    form->addRow(NewRule());

    form->addRow(Text("BROWSER.PROPERTIES_GENERAL_FILE_PATH"),
                 new ElidedLabel(ToQt(document.path()), "path"));
    AddRow(form, "BROWSER.PROPERTIES_GENERAL_FILE_SIZE",
           info.size ? Text("BROWSER.PROPERTIES_GENERAL_FILE_SIZE_FORMAT", FormatNumber(*info.size),
                            SizeToText(*info.size))
                     : QString(),
           "fileSize");
    AddRow(form, "BROWSER.PROPERTIES_GENERAL_CONTENTS",
           Text("BROWSER.PROPERTIES_GENERAL_DATA_SIZE_FORMAT", FormatNumber(counts.size),
                SizeToText(counts.size), counts.files, counts.folders),
           "dataSize");
    form->addRow(NewRule());
    AddRow(form, "BROWSER.PROPERTIES_GENERAL_CREATED", TimeText(info.created), "created");
    AddRow(form, "BROWSER.PROPERTIES_GENERAL_MODIFIED", TimeText(info.modified), "modified");
    return page;
}

QWidget* NewEncryptionPage(const CBrowserDoc& document)
{
    const IStorageProperties& properties = document.storage().GetProperties();
    const StorageIds& ids = document.info().ids;
    const AlgorithmNames& names = document.info().algorithms;
    const CipherSettings cipher = properties.GetAlgorithms().cipher;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    QFormLayout* form = AddGroup(layout, "BROWSER.PROPERTIES_ENCRYPTION_GROUP_CONTAINER");
    AddRow(form, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_STORAGE_TYPE",
           ToQt(GetStorageFormatName(ids.agent, ids.handler)));
    AddRow(form, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_TYPE", ToQt(document.GetKindText()));
    AddRow(form, "BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL",
           KeyMaterialText(properties.GetKeyIdentifier()), "keyMaterial");

    form = AddGroup(layout, "COMMON.GROUP_CIPHER");
    AddRow(form, "COMMON.CIPHER_NAME", ToQt(names.cipher), "cipher");
    AddRow(form, "COMMON.CIPHER_MODE", Text(ChainingModeKey(cipher.mode)));
    AddRow(form, "COMMON.CIPHER_KEY_SIZE", BitsText(cipher.key_size), "keySize");
    AddRow(form, "COMMON.CIPHER_BLOCK_SIZE", BitsText(cipher.block_size));
    AddRow(form, "COMMON.CIPHER_ROUNDS", cipher.rounds ? QString::number(cipher.rounds) : QString());
    AddRow(form, "COMMON.CIPHER_SCHEME", ToQt(names.cipher_scheme));

    form = AddGroup(layout, "COMMON.GROUP_COMPRESSOR");
    AddRow(form, "COMMON.COMPRESSOR_NAME", ToQt(names.compressor));
    AddRow(form, "COMMON.COMPRESSOR_SCHEME", ToQt(names.compressor_scheme));
    layout->addStretch();
    return page;
}

QWidget* NewStatisticsPage(const CBrowserDoc& document)
{
    const IStorageProperties& properties = document.storage().GetProperties();
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    if (properties.Has(storage_attribute::kContentCounts))
        AddContentCounts(form, properties.GetContentCounts());

    const SpaceStatistics space = properties.GetSpaceStatistics();
    const std::uint64_t total = space.used + space.unused;
    const auto percent = [&](std::uint64_t part) {
        return QString::number(100.0 * static_cast<double>(part) / static_cast<double>(total), 'f', 1) + '%';
    };
    AddRow(form, "BROWSER.PROPERTIES_STATISTICS_SESSIONS", ToQt(FormatNumber(space.sessions)), "sessions");
    AddRow(form, "BROWSER.PROPERTIES_STATISTICS_SPACE_TOTAL", SpaceText(total));
    AddRow(form, "BROWSER.PROPERTIES_STATISTICS_SPACE_USED", SpaceText(space.used));
    AddRow(form, "BROWSER.PROPERTIES_STATISTICS_SPACE_UNUSED", SpaceText(space.unused));
    AddRow(form, "BROWSER.PROPERTIES_STATISTICS_RATIO",
           total ? percent(space.used) + " / " + percent(space.unused) : QString(), "ratio");
    return page;
}

QString KeyMaterialText(const Guid& identifier)
{
    if (IsIndexedKeyIdent(identifier)) {
        QStringList kinds;
        for (const auto& [kind, key] : kKeyKindTexts)
            if (KeyIdentCode(identifier) & kind)
                kinds << Text(key);
        return kinds.join(", ");
    }
    for (const auto& [known, key] : kKeyIdentifierTexts)
        if (identifier == known)
            return Text(key);
    return Text("BROWSER.PROPERTIES_ENCRYPTION_CONTAINER_KEY_MATERIAL_KEY_FILE");
}

} // namespace velkarn::browser
