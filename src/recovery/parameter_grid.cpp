#include "recovery/parameter_grid.h"

#include "base/error.h"

#include "recovery/scan/container_parameters.h"
#include "ui/text.h"

#include <algorithm>

namespace velkarn::recovery {
namespace {

// In the order of ChainingMode.
constexpr const char* kModeKeys[] = {"COMMON.CIPHER_MODE_ECB", "COMMON.CIPHER_MODE_CBC",
                                     "COMMON.CIPHER_MODE_CFB", "COMMON.CIPHER_MODE_OFB",
                                     "COMMON.CIPHER_MODE_CTR"};

QString Bits(std::uint32_t bytes)
{
    return QString::number(8 * bytes) + ' ' + Text("COMMON.BITS");
}

QString Count(std::uint32_t count)
{
    return QString::number(count);
}

/// The longest display name that the lists show of a component.
constexpr qsizetype kLongestName = 63;

/// Gives a component the settings' values in the order that it takes them, with `value` in place of the one
/// at `changed`. It must take that one; another that it cannot combine with it stays as the component
/// corrects it.
template <class Parameters, std::size_t size>
void Retune(Parameters& parameters, void (Parameters::*const (&setters)[size])(std::uint32_t),
            const std::uint32_t (&values)[size], std::size_t changed, std::uint32_t value)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (i == changed) {
            (parameters.*setters[i])(value);
            continue;
        }
        try {
            (parameters.*setters[i])(values[i]);
        } catch (const app_error&) {
            // The component keeps the value that fits the others.
        }
    }
}

enum CipherValue : std::size_t { kKeySize, kBlockSize, kRounds, kCipherScheme };
enum HashValue : std::size_t { kHashSize, kPasses, kHashScheme };

/// Sets one value of the cipher and reads all four back from it; the chaining mode stays.
void Retune(CipherSettings& cipher, CipherValue changed, std::uint32_t value)
{
    static void (ICipherParameters::*const setters[])(std::uint32_t) = {
        &ICipherParameters::SetKeySize, &ICipherParameters::SetBlockSize, &ICipherParameters::SetRounds,
        &ICipherParameters::SetScheme};
    const ComponentPtr component = CreateComponent(cipher.class_id, ComponentKind::Cipher);
    Retune(component->As<ICipherParameters>(), setters,
           {cipher.key_size, cipher.block_size, cipher.rounds, cipher.scheme}, changed, value);
    const ChainingMode mode = cipher.mode;
    cipher = GetCipherSettings(*component);
    cipher.mode = mode;
}

/// Sets one value of the hash function and reads all three back from it.
void Retune(HashSettings& hash, HashValue changed, std::uint32_t value)
{
    static void (IHashParameters::*const setters[])(std::uint32_t) = {
        &IHashParameters::SetSize, &IHashParameters::SetPasses, &IHashParameters::SetScheme};
    const ComponentPtr component = CreateComponent(hash.class_id, ComponentKind::Hash);
    Retune(component->As<IHashParameters>(), setters, {hash.size, hash.passes, hash.scheme}, changed, value);
    hash = GetHashSettings(*component);
}

/// The values of the cipher at its key size, which decides the round count.
CipherDescription Describe(const CipherSettings& cipher)
{
    return CreateCipher({cipher.class_id, cipher.key_size})->As<ICipherParameters>().GetDescription();
}

CompressorDescription Describe(const CompressorSettings& compressor)
{
    return CreateCompressor({compressor.class_id})->As<ICompressorParameters>().GetDescription();
}

HashDescription Describe(const HashSettings& hash)
{
    return CreateHashFunction({hash.class_id})->As<IHashParameters>().GetDescription();
}

} // namespace

CPropList::CPropList(Algorithms& algorithms) : algorithms_(algorithms)
{
    setObjectName("parameters");
    AddCipherRows();
    AddCompressorRows();
    AddHashRows();
}

void CPropList::Refresh()
{
    FillInDefaultAlgorithms(algorithms_);
    for (const Row& row : choices_) {
        const std::vector<Option> options = row.list();
        QStringList texts;
        for (const Option& option : options)
            texts << option.text;
        const auto current = std::ranges::find(options, true, &Option::current);
        row.property->SetOptions(texts);
        row.property->SetValue(current == options.end() ? row.unlisted() : current->text);
    }
}

void CPropList::AddCipherRows()
{
    CipherSettings& cipher = algorithms_.cipher;
    const auto tune = [&cipher](CipherValue changed) {
        return [&cipher, changed](std::uint32_t value) { Retune(cipher, changed, value); };
    };
    AddGroup(Text("COMMON.GROUP_CIPHER"));
    AddChoice("cipher", "COMMON.CIPHER_NAME", [&] {
        return ClassOptions(ComponentKind::Cipher, cipher.class_id, [&](const Guid& id) {
            const ChainingMode mode = cipher.mode;
            cipher = GetCipherSettings(*CreateComponent(id));
            cipher.mode = mode;
        });
    });
    AddChoice(
        "keySize", "COMMON.CIPHER_KEY_SIZE",
        [&, tune] {
            return NumberOptions(Describe(cipher).key_sizes, Bits, cipher.key_size, tune(kKeySize));
        },
        [&] { return Bits(cipher.key_size); });
    AddChoice(
        "blockSize", "COMMON.CIPHER_BLOCK_SIZE",
        [&, tune] {
            return NumberOptions(Describe(cipher).block_sizes, Bits, cipher.block_size, tune(kBlockSize));
        },
        [&] { return Bits(cipher.block_size); });
    AddChoice(
        "rounds", "COMMON.CIPHER_ROUNDS",
        [&, tune] { return NumberOptions(Describe(cipher).rounds, Count, cipher.rounds, tune(kRounds)); },
        [&] { return Count(cipher.rounds); });
    AddChoice("cipherScheme", "COMMON.CIPHER_SCHEME", [&, tune] {
        return SchemeOptions(Describe(cipher).schemes, cipher.scheme, tune(kCipherScheme));
    });
    AddChoice(
        "mode", "COMMON.CIPHER_MODE",
        [&] {
            std::vector<Option> options;
            for (const char* key : kModeKeys) {
                const auto mode = static_cast<ChainingMode>(options.size());
                options.push_back({Text(key), mode == cipher.mode, [&cipher, mode] { cipher.mode = mode; }});
            }
            return options;
        },
        [] { return Text("COMMON.CIPHER_MODE_UNKNOWN"); });
}

void CPropList::AddCompressorRows()
{
    CompressorSettings& compressor = algorithms_.compressor;
    AddGroup(Text("COMMON.GROUP_COMPRESSOR"));
    AddChoice("compressor", "COMMON.COMPRESSOR_NAME", [&] {
        return ClassOptions(ComponentKind::Compressor, compressor.class_id, [&](const Guid& id) {
            compressor = GetCompressorSettings(*CreateComponent(id));
        });
    });
    AddChoice("compressorScheme", "COMMON.COMPRESSOR_SCHEME", [&] {
        return SchemeOptions(Describe(compressor).schemes, compressor.scheme,
                             [&](std::uint32_t scheme) { compressor.scheme = scheme; });
    });
}

void CPropList::AddHashRows()
{
    HashSettings& hash = algorithms_.hash;
    const auto tune = [&hash](HashValue changed) {
        return [&hash, changed](std::uint32_t value) { Retune(hash, changed, value); };
    };
    AddGroup(Text("COMMON.GROUP_HASH_FUNCTION"));
    AddChoice("hash", "COMMON.HASH_FUNCTION_NAME", [&] {
        return ClassOptions(ComponentKind::Hash, hash.class_id,
                            [&](const Guid& id) { hash = GetHashSettings(*CreateComponent(id)); });
    });
    AddChoice(
        "hashSize", "COMMON.HASH_FUNCTION_HASH_SIZE",
        [&, tune] { return NumberOptions(Describe(hash).sizes, Bits, hash.size, tune(kHashSize)); },
        [&] { return Bits(hash.size); });
    AddChoice(
        "passes", "COMMON.HASH_FUNCTION_PASSES",
        [&, tune] { return NumberOptions(Describe(hash).passes, Count, hash.passes, tune(kPasses)); },
        [&] { return Count(hash.passes); });
    AddChoice("hashScheme", "COMMON.HASH_FUNCTION_SCHEME",
              [&, tune] { return SchemeOptions(Describe(hash).schemes, hash.scheme, tune(kHashScheme)); });
}

void CPropList::AddChoice(const char* name, const char* label, std::function<std::vector<Option>()> list,
                          std::function<QString()> unlisted)
{
    Property& property = AddList(name, Text(label));
    property.OnChanged([this, &property, list] {
        if (property.index() >= 0)
            list().at(property.index()).choose();
        Refresh();
    });
    choices_.push_back({&property, std::move(list), std::move(unlisted)});
}

std::vector<CPropList::Option> CPropList::ClassOptions(ComponentKind kind, const Guid& current,
                                                       const std::function<void(const Guid&)>& choose)
{
    std::vector<Option> options;
    for (const Guid& id : GetComponentList(kind))
        if (const ComponentPtr component = CreateComponent(id, kind))
            options.push_back(
                {ToQt(component->GetName()).left(kLongestName), id == current, [=] { choose(id); }});
    std::ranges::sort(options, {}, &Option::text);
    return options;
}

std::vector<CPropList::Option> CPropList::NumberOptions(const Numbers& numbers, NumberText text,
                                                        std::uint32_t setting, const Choose& choose)
{
    std::vector<Option> options;
    for (const std::uint32_t number : numbers)
        options.push_back({text(number), number == setting, [choose, number] { choose(number); }});
    return options;
}

std::vector<CPropList::Option> CPropList::SchemeOptions(const std::vector<xstring>& names,
                                                        std::uint32_t setting, const Choose& choose)
{
    std::vector<Option> options;
    for (const xstring& name : names) {
        const auto number = static_cast<std::uint32_t>(options.size() + 1);
        options.push_back({ToQt(name), number == setting, [choose, number] { choose(number); }});
    }
    return options;
}

} // namespace velkarn::recovery
