// The key database, and the messages between its server and the clients.

#include "fuzz/targets/sealed_file.h"

#include "base/crc32.h"
#include "components/class_ids.h"
#include "components/encrypted_storage.h"
#include "keys/server/hand_over.h"
#include "keys/storage_key.h"
#include "passwords/database/storage_format.h"
#include "passwords/server/key_requests.h"
#include "support/key_database/databases.h"
#include "support/storage/storages.h"

namespace fuzz {
namespace {

using namespace key_server;
using namespace passwords;

const Handshake kHandshake{};

KeyDatabase SampleDatabase()
{
    KeyDatabase database;
    database.external_servers = {{1, 2, 3}};
    database.clients = {{.certificate = SecretBytes(4, 1), .allowed_addresses = {{1, 2}}}};
    database.item(test::AddPassword(database, u"plain")).client_access = {{0, 1}};
    test::AddPassword(database, u"master", kAllRights | ITEM_MASTER);
    const KEY_ELEMENT both = test::AddComplexKey(
        database, FOLDER_COMPOSITES,
        {.name = u"both",
         .elements = {test::AddPassword(database, u"p"), test::AddBinaryKey(database, u"b")}});
    test::AddComplexKey(database, FOLDER_GROUPS,
                        {.name = u"any", .elements = {both, test::AddYubikey(database, u"y")}});
    return database;
}

KeyParameters QuickParameters()
{
    const Algorithms algorithms = test::QuickAlgorithms();
    return MakeKeyParameters(algorithms.hash, algorithms.cipher);
}

KeyServerRequest ByReference(const KeyDatabase& database, KEY_ELEMENT id)
{
    return {RequestCode::FetchByReference, QuickParameters(), GetItemReference(database, id)};
}

SecretBytes Answer(const KeyDatabase& database, const KeyServerRequest& request)
{
    return AnswerRequest(database, *request.Serialize(), kHandshake);
}

/// The input is the tree of stored objects, as the engine encodes it.
bool RunDatabase(ByteView input)
{
    Algorithms algorithms = test::QuickAlgorithms();
    algorithms.compressor = GetCompressorSettings(*CreateComponent(class_id::kNoCompression));
    const ComponentPtr handler = CreateComponent(class_id::kFormat8Handler);
    auto& storage = handler->As<IEncryptedStorage>();
    KeyDatabase database;
    const bool loaded = Accepts([&] {
        storage.Open(Seal(kKeyDatabaseContent, algorithms, {.directory = ToBytes(input)}), OpenMode::Update,
                     FixedKey);
        database = LoadKeyDatabase(*storage.GetRootObject());
    });
    if (!loaded)
        return false;

    // One item for each input keeps the target quick.
    const std::vector<KEY_ELEMENT> items =
        ListItems(database, kKeyFolders[Crc32(input) % kKeyFolders.size()]);
    if (!items.empty()) {
        Answer(database, ByReference(database, items.back()));
        Accepts([&] { DeleteItem(database, items.back()); });
    }
    if (Accepts([&] { SaveKeyDatabase(database, *storage.GetRootObject()); }))
        Expect(Accepts([&] { LoadKeyDatabase(*storage.GetRootObject()); }), "a saved database loads");
    return true;
}

Seeds DatabaseSeeds()
{
    const xstring path = ScratchPath();
    const ComponentPtr handler = CreateComponent(class_id::kFormat8Handler);
    auto& storage = handler->As<IEncryptedStorage>();
    storage.Create(path, test::QuickAlgorithms(), kKeyDatabaseContent, FixedKey);
    SaveKeyDatabase(SampleDatabase(), *storage.GetRootObject());
    storage.Close();
    return {ToSeed(Unseal(path).directory)};
}

bool RunRequest(ByteView input)
{
    static const KeyDatabase database = SampleDatabase();
    ParseActivation(input);
    ParseSentItem(input);

    KeyServerRequest request;
    if (!Accepts([&] { request = KeyServerRequest::Parse(input); }))
        return false;
    // The same bytes might as well come from a false server.
    Accepts([&] { KeyServerReply::Parse(input, request, kHandshake); });
    if (!QuickToStretch(request.parameters.hash_scheme, request.parameters.hash_passes))
        return false;

    const SecretBytes reply = AnswerRequest(database, input, kHandshake);
    if (SameBytes(reply, kRefusal))
        return false;
    Expect(!IsAllZero(KeyServerReply::Parse(reply, request, kHandshake).key), "no zero key is served");
    return true;
}

Seeds RequestSeeds()
{
    const KeyDatabase database = SampleDatabase();
    const KeyServerRequest by_name{
        .code = RequestCode::FetchByName, .parameters = QuickParameters(), .name = u"any"};
    const KeyServerRequest match{
        .parameters = QuickParameters(),
        .stored_block = KeyServerReply::Parse(Answer(database, by_name), by_name, kHandshake).stored_block};
    const Algorithms argon2 = QuickArgon2();
    const KeyServerRequest stretched{.code = RequestCode::FetchByName,
                                     .parameters = MakeKeyParameters(argon2.hash, argon2.cipher),
                                     .name = u"any"};
    return {ToSeed(*by_name.Serialize()), ToSeed(*match.Serialize()), ToSeed(*stretched.Serialize()),
            ToSeed(*ByReference(database, {FOLDER_PASSWORDS, 0}).Serialize())};
}

} // namespace

Targets KeyDatabaseTargets()
{
    return {{"key_database", RunDatabase, DatabaseSeeds}, {"key_request", RunRequest, RequestSeeds}};
}

} // namespace fuzz
