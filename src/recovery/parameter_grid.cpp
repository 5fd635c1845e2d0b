#include "recovery/parameter_grid.h"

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
        row.property->SetValue(current == options.end() ? Text("COMMON.CIPHER_MODE_UNKNOWN") : current->text);
    }
}

void CPropList::AddCipherRows()
{
    CipherSettings& cipher = algorithms_.cipher;
    AddGroup(Text("COMMON.GROUP_CIPHER"));
    AddChoice("cipher", "COMMON.CIPHER_NAME", [&] {
        return ClassOptions(ComponentKind::Cipher, cipher.class_id, [&](const Guid& id) {
            const ChainingMode mode = cipher.mode;
            cipher = GetCipherSettings(*CreateComponent(id));
            cipher.mode = mode;
        });
    });
    AddChoice("keySize", "COMMON.CIPHER_KEY_SIZE", [&] {
        std::vector<Option> options;
        for (const std::uint32_t size : Describe(cipher).key_sizes)
            options.push_back({Bits(size), size == cipher.key_size, [&cipher, size] {
                                   cipher.key_size = size;
                                   cipher.rounds = Describe(cipher).rounds.back();
                               }});
        return options;
    });
    AddChoice("blockSize", "COMMON.CIPHER_BLOCK_SIZE",
              [&] { return NumberOptions(Describe(cipher).block_sizes, Bits, cipher.block_size); });
    AddChoice("rounds", "COMMON.CIPHER_ROUNDS",
              [&] { return NumberOptions(Describe(cipher).rounds, Count, cipher.rounds); });
    AddChoice("cipherScheme", "COMMON.CIPHER_SCHEME",
              [&] { return SchemeOptions(Describe(cipher).schemes, cipher.scheme); });
    AddChoice("mode", "COMMON.CIPHER_MODE", [&] {
        std::vector<Option> options;
        for (const char* key : kModeKeys) {
            const auto mode = static_cast<ChainingMode>(options.size());
            options.push_back({Text(key), mode == cipher.mode, [&cipher, mode] { cipher.mode = mode; }});
        }
        return options;
    });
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
    AddChoice("compressorScheme", "COMMON.COMPRESSOR_SCHEME",
              [&] { return SchemeOptions(Describe(compressor).schemes, compressor.scheme); });
}

void CPropList::AddHashRows()
{
    HashSettings& hash = algorithms_.hash;
    AddGroup(Text("COMMON.GROUP_HASH_FUNCTION"));
    AddChoice("hash", "COMMON.HASH_FUNCTION_NAME", [&] {
        return ClassOptions(ComponentKind::Hash, hash.class_id,
                            [&](const Guid& id) { hash = GetHashSettings(*CreateComponent(id)); });
    });
    AddChoice("hashSize", "COMMON.HASH_FUNCTION_HASH_SIZE",
              [&] { return NumberOptions(Describe(hash).sizes, Bits, hash.size); });
    AddChoice("passes", "COMMON.HASH_FUNCTION_PASSES",
              [&] { return NumberOptions(Describe(hash).passes, Count, hash.passes); });
    AddChoice("hashScheme", "COMMON.HASH_FUNCTION_SCHEME",
              [&] { return SchemeOptions(Describe(hash).schemes, hash.scheme); });
}

void CPropList::AddChoice(const char* name, const char* label, std::function<std::vector<Option>()> list)
{
    Property& property = AddList(name, Text(label));
    property.OnChanged([this, &property, list] {
        if (property.index() >= 0)
            list().at(property.index()).choose();
        Refresh();
    });
    choices_.push_back({&property, std::move(list)});
}

std::vector<CPropList::Option> CPropList::ClassOptions(ComponentKind kind, const Guid& current,
                                                       const std::function<void(const Guid&)>& choose)
{
    std::vector<Option> options;
    for (const Guid& id : GetComponentList(kind))
        if (id != class_id::kNoCompression || id == current)
            options.push_back({ToQt(CreateComponent(id)->GetName()), id == current, [=] { choose(id); }});
    std::ranges::sort(options, {}, &Option::text);
    return options;
}

std::vector<CPropList::Option> CPropList::NumberOptions(const Numbers& numbers, NumberText text,
                                                        std::uint32_t& setting)
{
    std::vector<Option> options;
    for (const std::uint32_t number : numbers)
        options.push_back({text(number), number == setting, [&setting, number] { setting = number; }});
    return options;
}

std::vector<CPropList::Option> CPropList::SchemeOptions(const std::vector<xstring>& names,
                                                        std::uint32_t& setting)
{
    std::vector<Option> options;
    for (const xstring& name : names) {
        const auto number = static_cast<std::uint32_t>(options.size() + 1);
        options.push_back({ToQt(name), number == setting, [&setting, number] { setting = number; }});
    }
    return options;
}

} // namespace velkarn::recovery
