#pragma once

#include "ui/dialogs.h"
#include "yubikeylist/list/yubikey_storage.h"

class QComboBox;
class QLineEdit;

namespace velkarn::tokmere {

/// Shows a record, and collects a new name and access for it.
class CEditKey : public Dialog {
public:
    explicit CEditKey(const yubikey::RecordInfo& record);

    xstring name() const;
    bool read_only() const;

private:
    QLineEdit* name_;
    QComboBox* access_;
};

QString AccessText(bool read_only);

} // namespace velkarn::tokmere
