#pragma once

#include "components/component.h"
#include "components/encrypted_storage.h"
#include "keys/yubikey/key_set.h"

#include <set>

namespace velkarn::yubikey {

struct RecordInfo {
    bool read_only = false;
    std::uint32_t serial = 0; ///< Only a record that was read from a device has one.
    xstring name;
    xstring source; ///< The log that a secret came from.
};

/// A YubiKey list (*.yl): an encrypted file with one stored object for each YubiKey. The engine asks for the
/// file's key through the key manager. Changes reach the file at close(); destruction drops them.
class yubikey_storage final : public yubikey_key_set {
public:
    /// Never replaces a file.
    void create(const xstring& path);
    void open(const xstring& path, OpenMode mode);
    bool is_open() const { return component_ != nullptr; }
    /// When it throws, the file is as it was and the list is still open.
    void close() override;
    void discard() noexcept { component_.reset(); }

    /// Reads the YubiKey that is plugged in.
    Guid add_yubikey();
    std::vector<Guid> add_yubikeys_from_log(const xstring& path);
    /// A dump with any bad record, or with a name that is taken, adds nothing.
    std::vector<Guid> add_yubikeys_from_dump(const xstring& path);
    /// Writes all records, unencrypted, to a file that only its owner can read.
    void export_dump(const xstring& path, IfExists if_exists = IfExists::Fail) const;

    /// In the order in which the records were added.
    std::vector<Guid> get_identifiers() const;
    std::size_t get_number_of_keys() const;
    RecordInfo get_record_info(const Guid& identifier) const;
    std::uint32_t get_serial(const Guid& identifier) const { return get_record_info(identifier).serial; }

    /// Names are unique among the records, compared trimmed and collapsed. An empty name is no name: the
    /// records read from a device or a log have none.
    void set_name(const Guid& identifier, const xstring& name);
    void set_access(const Guid& identifier, bool read_only);
    void delete_record(const Guid& identifier);

    std::vector<YUBIKEY_STORAGE_RECORD> get_key_records() const override;
    std::optional<SecretBytes> find_response(const YubikeyChallenge& challenge) const override;
    std::vector<Guid> get_secret_keys() const override;
    SecretBytes get_response(const Guid& identifier, const YubikeyChallenge& challenge) const override;

private:
    void update_record(const Guid& identifier, const RecordInfo& info);
    IStorageObject& root() const;
    IStorageObject& object(const Guid& identifier) const;
    AttributeBlock read_block(const Guid& identifier) const;
    Guid add_record(ByteView record);
    /// Of all records but `except`, trimmed and collapsed; without the empty one.
    std::set<xstring> names(const Guid& except = {}) const;

    ComponentPtr component_;
};

} // namespace velkarn::yubikey
