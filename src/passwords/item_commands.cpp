#include "passwords/item_commands.h"

#include "base/path.h"
#include "keys/key.h"
#include "keys/key_manager_access.h"
#include "keys/server/hand_over.h"
#include "passwords/database/password_strength.h"
#include "passwords/item_editor.h"
#include "suite/options.h"
#include "suite/velkarn_error.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/text.h"

#include <QMimeData>

namespace velkarn::passwords {
namespace {

using NewItem = std::optional<KEY_ELEMENT>;

/// `set_secret` fills in the last item of the folder.
NewItem AddThroughEditor(DatabaseFile& database, const EditedItem& item,
                         const std::function<void(KeyDatabase&)>& set_secret = {})
{
    const std::optional<ItemProperties> properties = RunItemEditor(*database.snapshot(), item);
    if (!properties)
        return std::nullopt;
    NewItem id;
    database.Change([&](KeyDatabase& keys) {
        id = keys.append(item.folder);
        SetItemProperties(keys, *id, *properties);
        if (set_secret)
            set_secret(keys);
    });
    return id;
}

NewItem AddPassword(DatabaseFile& database)
{
    const xstring password = CreateKeyManager()->PromptPassword(GetKeyPromptFlags(true), {});
    if (NormalPassword(password).empty())
        return std::nullopt;
    return AddThroughEditor(database,
                            {.folder = FOLDER_PASSWORDS, .strength = PasswordStrengthText(password)},
                            [&](KeyDatabase& keys) { keys.passwords.back().password = password; });
}

NewItem AddBinaryKey(DatabaseFile& database)
{
    const KeyManager manager = CreateKeyManager();
    const Guid identifier =
        manager->ChooseKeyFile(GetKeyPromptFlags(false) | prompt_flag::kNoProtectedKeys, {});
    if (identifier.is_null())
        return std::nullopt;
    return AddThroughEditor(
        database, {.folder = FOLDER_BINARY_KEYS, .properties = {manager->GetSuggestedName(identifier)}},
        [&](KeyDatabase& keys) {
            BINARY_KEY_RECORD& key = keys.binary_keys.back();
            key.identifier = identifier;
            key.attribute = manager->GetKeyAttribute(identifier);
            key.material = manager->ReadKeyMaterial(identifier);
        });
}

NewItem AddYubikeys(DatabaseFile& database)
{
    const std::optional<xstring> log =
        ChooseFileToOpen({.title = Text("KM.YUBIKEY_SELECT_LOG_FILE_TITLE"),
                          .filters = {{Text("COMMON.LOG_FILES"), "*.log *.csv"}},
                          .start = GetStringOption(StringOption::LastAccessedLogDir),
                          .default_extension = "csv"});
    if (!log)
        return std::nullopt;
    SetStringOption(StringOption::LastAccessedLogDir, ParentDir(*log));

    const std::vector<yubikey::LOGRECORD> records = yubikey::ReadPersonalizationLog(*log);
    if (records.empty())
        throw velkarn_error("CELLARIN.ERR_EMPTY_LOG", *log);
    if (records.size() == 1)
        return AddThroughEditor(database, {FOLDER_YUBIKEYS},
                                [&](KeyDatabase& keys) { keys.yubikeys.back().secret = records[0].secret; });
    database.Change([&](KeyDatabase& keys) { ImportYubikeys(keys, GetFileName(*log), records); });
    return database.snapshot()->items(FOLDER_YUBIKEYS).back();
}

} // namespace

NewItem AddNewItem(DatabaseFile& database, FolderType folder)
{
    switch (folder) {
    case FOLDER_PASSWORDS: return AddPassword(database);
    case FOLDER_BINARY_KEYS: return AddBinaryKey(database);
    case FOLDER_YUBIKEYS: return AddYubikeys(database);
    default: return AddThroughEditor(database, {folder});
    }
}

void EditItem(DatabaseFile& database, KEY_ELEMENT id)
{
    const auto keys = database.snapshot();
    const ItemProperties before = GetItemProperties(*keys, id);
    const std::optional<ItemProperties> after = RunItemEditor(*keys, {id.folder, id, before});
    if (after && *after != before)
        database.Change([&](KeyDatabase& changed) { SetItemProperties(changed, id, *after); });
}

void AskAndDeleteItem(DatabaseFile& database, KEY_ELEMENT id)
{
    if (AskYesNo(Text("CELLARIN.QUE_DELETE_ITEMS", database.snapshot()->item(id).description),
                 {.default_no = true}))
        database.Delete(id);
}

bool MayHandOver(const KeyDatabase& database, KEY_ELEMENT id)
{
    return id.folder == FOLDER_GROUPS || !database.item(id).has(ITEM_MASTER);
}

QMimeData* CreateDataSource(const KeyDatabase& database, KEY_ELEMENT id)
{
    auto* data = new QMimeData;
    if (id.folder == FOLDER_PASSWORDS && database.item(id).has(ITEM_INSECURE))
        data->setText(ToQt(database.passwords[id.index].password));
    data->setData(key_server::kSecureKeyMimeType,
                  QByteArrayView(GetItemReference(database, id).Serialize()).toByteArray());
    return data;
}

} // namespace velkarn::passwords
