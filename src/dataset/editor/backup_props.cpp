#include "dataset/editor/backup_props.h"

#include "base/file_system.h"
#include "base/path.h"
#include "suite/velkarn_error.h"
#include "ui/text.h"

#include <QLineEdit>

#include <algorithm>

namespace velkarn::dastrel {
namespace {

using dslib::key_kind;

struct KeyChoice {
    const char* text_key;
    key_kind kind;
    bool yubikey_list = false;
};

constexpr KeyChoice kKeyChoices[] = {
    {"DASTREL.PROP_KEY_MATERIAL_ASK_USER", key_kind::none},
    {"DASTREL.PROP_KEY_MATERIAL_PASSWORD", key_kind::password},
    {"DASTREL.PROP_KEY_MATERIAL_BY_HANDLE", key_kind::handle},
    {"DASTREL.PROP_KEY_MATERIAL_BINARY_KEY", key_kind::key_file},
    {"DASTREL.PROP_KEY_MATERIAL_PROTECTED_KEY", key_kind::protected_key},
    {"DASTREL.PROP_KEY_MATERIAL_YUBIKEY", key_kind::yubikey},
    {"DASTREL.PROP_KEY_MATERIAL_YUBIKEY_PASSWORD", key_kind::yubikey_password},
    {"DASTREL.PROP_KEY_MATERIAL_YUBIKEY_LIST", key_kind::yubikey, true},
    {"DASTREL.PROP_KEY_MATERIAL_YUBIKEY_LIST_PASSWORD", key_kind::yubikey_password, true},
};

constexpr int kLocalTarget = 0;

/// Of the two rows that share a field of the job, the one in use.
xstring EnabledValue(const Property& first, const Property& second)
{
    return FromQt(first.enabled() ? first.value() : second.enabled() ? second.value() : QString());
}

} // namespace

CBackupProps::CBackupProps(CBackupDoc& document) : document_(document), job_(document.job())
{
    using dslib::error_policy;
    using dslib::name_conflict;
    using dslib::naming;

    setFrameShape(NoFrame);
    SetColumnTitles(Text("DASTREL.COLUMN_PARAMETER"), Text("DASTREL.COLUMN_VALUE"));
    AddChoice("naming", "DASTREL.PROP_NAMING", job_.naming,
              {{naming::name, "DASTREL.PROP_NAMING_NAME"},
               {naming::date, "DASTREL.PROP_NAMING_DATE"},
               {naming::name_date, "DASTREL.PROP_NAMING_NAME_DATE"}});
    AddChoice("fileExists", "DASTREL.PROP_FILE_EXISTS", job_.name_conflict,
              {{name_conflict::update, "DASTREL.PROP_FILE_EXISTS_UPDATE"},
               {name_conflict::replace, "DASTREL.PROP_FILE_EXISTS_REPLACE"},
               {name_conflict::create_another, "DASTREL.PROP_FILE_EXISTS_NEW_NAME"}});
    AddKeyRows();
    AddChoice("errors", "DASTREL.PROP_ERROR", job_.process_errors,
              {{error_policy::abort, "DASTREL.PROP_ERROR_ABORT"},
               {error_policy::ignore, "DASTREL.PROP_ERROR_IGNORE"},
               {error_policy::ask_user, "DASTREL.PROP_ERROR_ASK_USER"}});
    Property& shred_after =
        AddYesNo("shredAfter", Text("DASTREL.PROP_SHRED_AFTER")).SetIndex(job_.shred_after);
    shred_after.OnChanged([this, &shred_after] {
        job_.shred_after = shred_after.index() == 1;
        document_.SetModifiedFlag();
    });
    AddTargetRows();
    ShowKeyMaterial();
    ShowTarget();
}

template <class Value>
void CBackupProps::AddChoice(const char* name, const char* label_key, Value& field,
                             std::initializer_list<std::pair<Value, const char*>> options)
{
    QList<Value> values;
    QStringList texts;
    for (const auto& [value, key] : options) {
        values << value;
        texts << Text(key);
    }
    Property& row = AddList(name, Text(label_key), texts).SetIndex(static_cast<int>(values.indexOf(field)));
    row.OnChanged([this, &row, &field, values] {
        field = values[row.index()];
        document_.SetModifiedFlag();
    });
}

void CBackupProps::AddKeyRows()
{
    QStringList choices;
    for (const KeyChoice& choice : kKeyChoices)
        choices << Text(choice.text_key);
    key_material_ = &AddList("keyMaterial", Text("DASTREL.PROP_KEY_MATERIAL"), choices);
    password_ = &AddPassword("password", Text("DASTREL.PROP_PASSWORD"));
    handle_ = &AddText("handle", Text("DASTREL.PROP_HANDLE"));
    for (Property* row : {key_material_, password_, handle_})
        row->OnChanged([this] { OnKeyMaterialChanged(); });

    findChild<QLineEdit*>("password")->setEchoMode(QLineEdit::Password);
    findChild<QLineEdit*>("handle")->setPlaceholderText(Text("DASTREL.PROP_HANDLE_HINT"));
    // Any text is valid in these, so Save need not wait until the user has left the row.
    for (const char* name : {"password", "handle"})
        connect(findChild<QLineEdit*>(name), &QLineEdit::textEdited, this, [this] { CommitEdits(); });

    key_file_ = &AddFile("keyFile", Text("DASTREL.PROP_KEY_FILE"),
                         {.filters = {{Text("COMMON.KEY_FILES"), "*.kf"}}, .default_extension = "kf"});
    yubikey_list_ = &AddFile("yubikeyList", Text("DASTREL.PROP_YUBIKEY_LIST"),
                             {.filters = {{Text("KM.LOG_FILES"), "*.csv"}}, .default_extension = "csv"});
    for (Property* row : {key_file_, yubikey_list_})
        row->OnChanged([this, row] { OnKeyFileChanged(*row); });
}

void CBackupProps::AddTargetRows()
{
    std::map<xstring, xstring> by_name;
    for (const xstring& file_name : dslib::ListUploaders())
        by_name.emplace(GetFileBaseName(file_name), file_name);
    QStringList targets{Text("DASTREL.PROP_TARGET_LOCAL")};
    for (const auto& [name, file_name] : by_name) {
        targets << ToQt(name);
        uploaders_.push_back(file_name);
    }
    target_ =
        &AddList("target", Text("DASTREL.PROP_TARGET"), targets).OnChanged([this] { OnTargetChanged(); });
    target_folder_ = &AddFolder("targetFolder", Text("DASTREL.PROP_TARGET_DIR")).OnChanged([this] {
        OnTargetFolderChanged();
    });
}

void CBackupProps::ShowKeyMaterial()
{
    const bool list = job_.has_yubikey() && !job_.key_file.empty();
    const KeyChoice* choice = std::ranges::find_if(kKeyChoices, [&](const KeyChoice& each) {
        return each.kind == job_.key_kind && each.yubikey_list == list;
    });
    key_material_->SetIndex(static_cast<int>(choice - kKeyChoices));
    (job_.key_kind == key_kind::handle ? handle_ : password_)->SetValue(ToQt(job_.password));
    (job_.has_key_file() ? key_file_ : yubikey_list_)->SetValue(ToQt(job_.key_file));
    EnableKeyRows();
}

void CBackupProps::ShowTarget()
{
    if (job_.is_uploader())
        target_->SetValue(ToQt(GetFileBaseName(job_.target_dir)));
    else
        target_folder_->SetValue(ToQt(job_.target_dir));
    target_folder_->SetEnabled(!job_.is_uploader());
}

void CBackupProps::EnableKeyRows()
{
    password_->SetEnabled(job_.has_password());
    handle_->SetEnabled(job_.key_kind == key_kind::handle);
    key_file_->SetEnabled(job_.has_key_file());
    yubikey_list_->SetEnabled(kKeyChoices[key_material_->index()].yubikey_list);
}

void CBackupProps::OnKeyMaterialChanged()
{
    job_.key_kind = kKeyChoices[key_material_->index()].kind;
    EnableKeyRows();
    job_.password = EnabledValue(*password_, *handle_);
    job_.key_file = EnabledValue(*key_file_, *yubikey_list_);
    document_.SetModifiedFlag();
}

void CBackupProps::OnKeyFileChanged(Property& row)
{
    const xstring typed = FromQt(row.value());
    const bool exists = FileExists(typed);
    if (exists) {
        job_.key_file = NormalPath(typed);
        document_.SetModifiedFlag();
    }
    row.SetValue(ToQt(job_.key_file));
    if (!exists)
        throw win_error(ErrorCode::FileNotFound, typed);
}

void CBackupProps::OnTargetChanged()
{
    const bool local = target_->index() == kLocalTarget;
    job_.target_dir = local ? FromQt(target_folder_->value()) : uploaders_.at(target_->index() - 1);
    target_folder_->SetEnabled(local);
    document_.SetModifiedFlag();
}

void CBackupProps::OnTargetFolderChanged()
{
    const xstring typed = FromQt(target_folder_->value());
    const bool on_own_drive = typed.starts_with(u'?');
    const bool usable = on_own_drive || IsDirWritable(typed);
    if (usable) {
        job_.target_dir = WithTrailingSlash(on_own_drive ? typed : NormalPath(typed));
        document_.SetModifiedFlag();
    }
    ShowTarget();
    if (!usable)
        throw win_error(ErrorCode::BadPathname, typed);
}

void CBackupProps::CheckKeyMaterial() const
{
    for (const Property* row : {password_, handle_, key_file_, yubikey_list_})
        if (row->enabled() && row->value().isEmpty())
            throw velkarn_error("DASTREL.ERR_KEY_MATERIAL");
}

} // namespace velkarn::dastrel
