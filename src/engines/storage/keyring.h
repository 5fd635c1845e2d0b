#pragma once

#include "components/key_request.h"
#include "keys/storage_key.h"
#include "suite/format8.h"

#include <initializer_list>

namespace velkarn::storage {

/// The areas that are sealed as a whole, each under keys of its own.
enum class Area { AgentData, Directory };

/// The key of one storage, and all that is derived from it. It never changes, so threads may share it.
class Keyring {
public:
    /// Asks for a new key.
    static Keyring Create(const Algorithms& algorithms, const KeyCallback& callback, const xstring& path);
    /// Of a new key. Throws unless it may create.
    static Keyring FromNewKey(const Algorithms& algorithms, KeyBlockRecord answer);
    /// Asks for the key of an existing file, and proves the key block with it.
    static Keyring Match(const format8::ParameterRecord& parameters, const KeyCallback& callback,
                         const xstring& path);

    const format8::ParameterRecord& parameters() const { return parameters_; }
    const Algorithms& algorithms() const { return parameters_.algorithms; }
    std::uint8_t kind() const { return kind_; }
    bool permits(std::uint8_t right) const { return (rights_ & right) != 0; }

    /// Keyed for the contents and the headers of files.
    ComponentPtr CreateFileCipher(ChainingMode mode) const;
    ComponentPtr CreateFileHmac() const;

    /// A random IV, then `plain` compressed and encrypted.
    Bytes Seal(Area area, ByteView plain) const;
    /// Only for bytes whose tag has been checked.
    SecretBytes Unseal(Area area, ByteView sealed) const;
    /// Over the pieces, one after the other.
    Bytes Tag(Area area, std::initializer_list<ByteView> pieces) const;

private:
    Keyring(format8::ParameterRecord parameters, KeyBlockRecord answer);

    SecretBytes Derive(std::string_view label) const;
    ComponentPtr CreateAreaCipher(Area area, ByteView iv) const;

    format8::ParameterRecord parameters_;
    SecretBytes key_;
    std::uint8_t rights_;
    std::uint8_t kind_;
};

/// A new key that may still be in the making, while the work that needs none goes on.
class PendingKeyring {
public:
    /// Asks for the key at once, on this thread.
    PendingKeyring(const Algorithms& algorithms, const KeyCallback& callback, const xstring& path);

    const Algorithms& algorithms() const { return algorithms_; }
    /// Whether Take would not wait.
    bool ready() const { return key_.ready(); }
    /// Once, on the thread that asked. Throws what Keyring::Create would have.
    Keyring Take() { return Keyring::FromNewKey(algorithms_, key_.Take()); }

private:
    Algorithms algorithms_;
    PendingStorageKey key_;
};

/// The values in force. Throws unless all three components are installed and take their parameters.
Algorithms CheckAlgorithms(const Algorithms& algorithms);

} // namespace velkarn::storage
