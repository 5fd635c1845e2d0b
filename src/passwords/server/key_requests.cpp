#include "passwords/server/key_requests.h"

#include "base/error.h"
#include "keys/complex_keys.h"
#include "keys/key_block.h"
#include "keys/yubikey/hmac_calculator.h"

namespace velkarn::key_server {
namespace {

using namespace passwords;

/// Adds to `used` the items that the key is made of.
KeyPtr CreateItemKey(const KeyDatabase& database, CKeyBlock& block, KEY_ELEMENT id,
                     std::vector<KEY_ELEMENT>& used)
{
    used.push_back(id);
    const KeyItem& item = database.item(id);
    if (id.folder == FOLDER_PASSWORDS)
        return std::make_unique<CPassword>(block, database.passwords[id.index].password, item.rights());
    if (id.folder == FOLDER_BINARY_KEYS)
        return std::make_unique<CBinaryKey>(block, database.binary_keys[id.index].material, item.rights());
    if (id.folder == FOLDER_YUBIKEYS) {
        yubikey::HmacCalculator calculator(database.yubikeys[id.index].secret);
        return std::make_unique<CYubikey>(block, calculator.Compute(block.Challenge()), item.rights());
    }
    std::unique_ptr<CComplexKey> key;
    if (id.folder == FOLDER_GROUPS)
        key = std::make_unique<CGroupKey>(block);
    else
        key = std::make_unique<CCompositeKey>(block, item.rights());
    for (const KEY_ELEMENT& element : item.elements)
        key->AddSubkey(CreateItemKey(database, block, element, used));
    return key;
}

/// One request, with the key block that it builds or matches.
class Request {
public:
    Request(const KeyDatabase& database, const KeyServerRequest& request, const RequestHooks& hooks)
        : database_(database), request_(request), hooks_(hooks), block_(request.parameters)
    {}

    KeyServerReply Answer()
    {
        switch (request_.code) {
        case RequestCode::FetchByReference: FetchKeyByReference(); break;
        case RequestCode::Match: MatchKey(); break;
        case RequestCode::FetchByName: FetchKeyByName(); break;
        }
        // Storing a new key also refuses one whose parts have cancelled out.
        KeyBlockRecord record;
        block_.Answer(record);
        // A new file is about to depend on these.
        if (!used_.empty() && hooks_.keep)
            hooks_.keep(used_);
        return {std::move(record.key), record.kind, record.rights, std::move(record.stored_block)};
    }

private:
    using Filter = std::function<bool(const KeyItem&)>;

    void FetchKeyByReference()
    {
        const std::optional<KEY_ELEMENT> id = ValidateItemReference(database_, request_.reference);
        if (!id)
            throw app_error(u"Invalid item requested");
        block_.AddKey(CreateItemKey(database_, block_, *id, used_));
        AddMasters();
    }

    void FetchKeyByName()
    {
        const xstring name = xstring(request_.name).trim_and_collapse();
        AddKeys([&](const KeyItem& item) {
            return item.listed() && !item.has(ITEM_MASTER) &&
                   xstring(item.description).trim_and_collapse() == name;
        });
        AddMasters();
        if (!block_.has_root())
            throw app_error(u"Not found.");
    }

    void AddMasters()
    {
        AddKeys([](const KeyItem& item) { return item.live() && item.has(ITEM_MASTER); });
    }

    void AddKeys(const Filter& wanted)
    {
        for (const FolderType folder : kKeyFolders)
            for (const KEY_ELEMENT& id : database_.items(folder))
                if (wanted(database_.item(id)))
                    block_.AddKey(CreateItemKey(database_, block_, id, used_));
    }

    void MatchKey()
    {
        block_.LoadKey(request_.stored_block);
        if (block_.root().code() == KeyCode::Group) {
            CheckGroupKeyForgery();
            block_.LoadKey(request_.stored_block); // What has been stretched stays stretched.
        }
        Offer([&](const KeyItem& item) {
            const bool of_a_master = item.has(ITEM_BOUND) && item.owner && IsMasterItem(*item.owner);
            return item.live() && !item.has(ITEM_MASTER) && !of_a_master;
        });
        if (!block_.root().IsDefined())
            throw app_error(u"Not matched");
    }

    bool IsMasterItem(KEY_ELEMENT id) const { return database_.item(id).has(ITEM_MASTER); }

    /// With every alternative at hand, the key that they seal can be compared with the one that they add up
    /// to.
    void CheckGroupKeyForgery()
    {
        Offer([](const KeyItem&) { return true; });
        CKey& group = block_.root();
        if (group.GetMissingKinds() != 0)
            return;
        const SecretBytes sealed = group.KeyBytes();
        group.ComputeKey();
        if (!SameBytes(sealed, group.KeyBytes()) && hooks_.report_forgery)
            hooks_.report_forgery();
    }

    bool Misses(std::uint8_t kind) const { return (block_.root().GetMissingKinds() & kind) != 0; }

    /// Offers the root each wanted secret, for as long as it misses one of that kind.
    void Offer(const Filter& wanted)
    {
        OfferPasswords(wanted);
        for (const BINARY_KEY_RECORD& record : database_.binary_keys)
            if (Misses(key_kind::kBinaryKey) && wanted(record))
                block_.root().MatchBinaryKey(record.material);
        for (const YUBIKEY_RECORD& record : database_.yubikeys) {
            if (Misses(key_kind::kYubikey) && wanted(record))
                block_.root().MatchYubikey([&](const YubikeyChallenge& challenge) {
                    return yubikey::HmacCalculator(record.secret).Compute(challenge);
                });
        }
    }

    void OfferPasswords(const Filter& wanted)
    {
        std::vector<xstring> passwords;
        for (const PASSWORD_RECORD& record : database_.passwords)
            if (xstring password = NormalPassword(record.password); wanted(record) && !password.empty())
                passwords.push_back(std::move(password));

        for (std::span<const xstring> rest = passwords; !rest.empty() && Misses(key_kind::kPassword);) {
            if (hooks_.stopping && hooks_.stopping())
                throw user_abort();
            const std::size_t stretched = block_.StretchSome(rest);
            for (const xstring& password : rest.first(stretched))
                if (Misses(key_kind::kPassword))
                    block_.root().MatchPassword(password);
            rest = rest.subspan(stretched);
        }
    }

    const KeyDatabase& database_;
    const KeyServerRequest& request_;
    const RequestHooks& hooks_;
    CKeyBlock block_;
    std::vector<KEY_ELEMENT> used_;
};

} // namespace

SecretBytes AnswerRequest(const KeyDatabase& database, ByteView message, const Handshake& handshake,
                          const RequestHooks& hooks)
{
    try {
        const KeyServerRequest request = KeyServerRequest::Parse(message);
        return Request(database, request, hooks).Answer().Serialize(request, handshake);
    } catch (const std::exception&) {
        return ToSecretBytes(kRefusal);
    }
}

} // namespace velkarn::key_server
