#include "keys/server/protocol.h"

#include "base/check.h"
#include "base/encoders.h"
#include "base/error.h"
#include "base/md5.h"
#include "components/hash.h"
#include "keys/key_block.h"
#include "keys/random_bytes.h"
#include "platform/process.h"
#include "platform/runtime_folder.h"

#include <algorithm>

namespace velkarn::key_server {
namespace {

constexpr std::uint8_t kStatusAccepted = 0x01;
constexpr std::uint8_t kStatusMasked = 0x80;

// Names are visible to others, so they reveal only these parts of the secret, and only as a digest.
constexpr std::size_t kNamedRequestBytes = 8;
constexpr std::size_t kNamedAnswerBytes = 4;

std::string SocketPath(std::string_view kind, const xstring& name)
{
    return Check(platform::RuntimePath(kind, name.native()), u"Unable to communicate.");
}

xstring DigestText(ByteView bytes)
{
    return EncoderBase64Url().encode(MD5Digest(bytes));
}

SecretBytes ApplyMask(ByteView key, const KeyParameters& parameters, const Handshake& handshake)
{
    SecretBytes masked = ComputeReplyMask(parameters, handshake);
    if (key.size() != masked.size())
        passwords::ThrowBaseKeyNotAvailable();
    std::ranges::transform(masked, key, masked.begin(), std::bit_xor<std::uint8_t>());
    return masked;
}

} // namespace

std::string AuthorizerPath()
{
    return SocketPath("cellarin", "Authorizer");
}

Handshake Handshake::Start()
{
    Handshake handshake;
    FillRandomBytes(handshake.request);
    ByteWriter pid;
    std::ranges::copy(pid.i32(platform::ProcessId()).view(), handshake.request.begin());
    return handshake;
}

int Handshake::ClientPid() const
{
    return ByteReader(request).i32();
}

xstring Handshake::WindowTitle() const
{
    return DigestText(ByteView(request).first(kNamedRequestBytes));
}

xstring Handshake::PipeName() const
{
    ByteWriter named;
    named.bytes(ByteView(request).first(kNamedRequestBytes)).bytes(ByteView(answer).first(kNamedAnswerBytes));
    return DigestText(named.view());
}

std::string Handshake::WindowPath() const
{
    return SocketPath("keyclient", WindowTitle());
}

std::string Handshake::PipePath() const
{
    return SocketPath("keypipe", PipeName());
}

std::optional<SecretBytes> KeyServerRequest::Serialize() const
{
    ByteWriter out;
    out.u8(static_cast<std::uint8_t>(code)).bytes(parameters.Serialize());
    switch (code) {
    case RequestCode::FetchByReference: out.bytes(reference.Serialize()); break;
    case RequestCode::Match: out.bytes(stored_block); break;
    case RequestCode::FetchByName: out.u16(static_cast<std::uint16_t>(name.length())).utf16(name); break;
    }
    if (out.size() > kMaxMessageSize)
        return std::nullopt;
    return out.take();
}

KeyServerRequest KeyServerRequest::Parse(ByteView message)
{
    ByteReader reader(message);
    KeyServerRequest request{.code = static_cast<RequestCode>(reader.u8()),
                             .parameters = KeyParameters::Read(reader)};
    switch (request.code) {
    case RequestCode::FetchByReference:
        request.reference = ItemReference::Parse(reader.bytes(ItemReference::kSize));
        return request;
    case RequestCode::Match: request.stored_block = ToBytes(reader.rest()); return request;
    case RequestCode::FetchByName: request.name = reader.utf16(reader.u16()); return request;
    }
    throw app_error("Unknown request");
}

SecretBytes KeyServerReply::Serialize(const KeyServerRequest& request, const Handshake& handshake) const
{
    ByteWriter out;
    out.u8(kStatusAccepted | kStatusMasked)
        .bytes(ApplyMask(key, request.parameters, handshake))
        .u8(kind)
        .u8(rights);
    if (request.code != RequestCode::Match)
        out.u16(static_cast<std::uint16_t>(stored_block.size())).bytes(stored_block);
    if (stored_block.size() > kMaxStoredBlockSize || out.size() > kMaxMessageSize)
        throw app_error("Key block too large");
    return out.take();
}

KeyServerReply KeyServerReply::Parse(ByteView message, const KeyServerRequest& request,
                                     const Handshake& handshake)
{
    ByteReader reader(message);
    const std::uint8_t status = reader.u8();
    if (status == kRefusal[0])
        reader.fail();

    KeyServerReply reply;
    const ByteView key = reader.bytes(request.parameters.hash_size);
    reply.key = status & kStatusMasked ? ApplyMask(key, request.parameters, handshake) : ToSecretBytes(key);
    reply.kind = reader.u8();
    reply.rights = reader.u8();
    if (request.code != RequestCode::Match)
        reply.stored_block = ToBytes(reader.bytes(reader.u16()));
    return reply;
}

SecretBytes ComputeReplyMask(const KeyParameters& parameters, const Handshake& handshake)
{
    const ComponentPtr component = passwords::CreateKeyBlockHash(parameters);
    auto& hash = component->As<IHashFunction>();
    hash.Init();
    hash.Update(handshake.request);
    hash.Update(handshake.answer);
    return hash.Final();
}

} // namespace velkarn::key_server
