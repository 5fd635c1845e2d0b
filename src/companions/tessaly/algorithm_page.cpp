#include "base/byte_io.h"
#include "companions/tessaly/forced.h"
#include "companions/tessaly/page.h"
#include "companions/tessaly/pages.h"
#include "components/algorithms.h"
#include "suite/dont_compress.h"
#include "suite/velkarn_error.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace velkarn::tessaly {
namespace {

constexpr int kBitsPerByte = 8;

/// The row that chooses a component of one kind. The options of its parameters count only while the settings
/// name a class, so the class is stored along with any of them.
class ClassRow {
public:
    ClassRow(Page& page, const char* name, const char* key, BinaryOption option, ComponentKind kind,
             const Guid& built_in)
        : option_(option), kind_(kind), offered_(GetComponentList(kind)),
          list_(Named(new QComboBox(&page), name))
    {
        const Bytes stored = GetBinaryOption(option);
        named_ = !stored.empty();
        if (!named_)
            current_ = built_in;
        else if (stored.size() == Guid::kSize)
            current_ = ByteReader(stored).guid();

        std::erase(offered_, class_id::kSha1);
        std::vector<Choice> choices;
        for (const Guid& id : offered_)
            choices.push_back({static_cast<int>(choices.size()), NameOf(id)});
        const auto position = std::ranges::find(offered_, current_) - offered_.begin();
        FillList(list_, choices, static_cast<int>(position), NameOf(current_));
        page.AddRow(Text(key), list_, IsForced(option));
    }

    QComboBox* list() const { return list_; }
    Guid chosen() const { return list_->currentIndex() < 0 ? current_ : offered_[list_->currentIndex()]; }
    /// Null for a class that is not installed.
    ComponentPtr Create() const { return CreateComponent(chosen(), kind_); }

    /// `fallback` where the option leaves the value to the component.
    int Parameter(IntegerOption option, std::uint32_t fallback) const
    {
        const int value = named_ || IsForced(option) ? GetIntegerOption(option) : 0;
        return value != 0 ? value : static_cast<int>(fallback);
    }

    void Save() const
    {
        if (list_->currentIndex() >= 0 && !IsForced(option_))
            SetBinaryOption(option_, chosen().bytes);
    }

private:
    QString NameOf(const Guid& id) const
    {
        const ComponentPtr component = CreateComponent(id, kind_);
        return component ? ToQt(component->GetName()) : Text("TESSALY.NOT_INSTALLED");
    }

    BinaryOption option_;
    ComponentKind kind_;
    std::vector<Guid> offered_;
    QComboBox* list_;
    Guid current_;
    bool named_ = false;
};

/// What the option will be once SetParameter has tried to make it `value`.
std::uint32_t ParameterInForce(IntegerOption option, int value = 0)
{
    return static_cast<std::uint32_t>(IsForced(option) ? GetIntegerOption(option) : value);
}

/// 0 is for a parameter without a row: a value left from another algorithm may be impossible for this one.
void SetParameter(IntegerOption option, int value = 0)
{
    if (!IsForced(option) && GetIntegerOption(option) != value)
        SetIntegerOption(option, value);
}

/// With a combination that the component rejects, nothing could be encrypted any more.
void RequireWorkable(const std::function<ComponentPtr()>& create)
try {
    create();
} catch (const app_error& error) {
    throw velkarn_error("TESSALY.ERR_FORCED_PARAMETER", ErrorText(error));
}

/// Of a row made by FillList, which shows `value` until the user picks one.
int ChosenValue(const QComboBox* list, int value)
{
    return list->currentIndex() < 0 ? value : list->currentData().toInt();
}

QString KeySizeText(int size)
{
    return Text("TESSALY.BITS", std::int64_t{size} * kBitsPerByte);
}

std::vector<Choice> KeySizes(const ComponentPtr& cipher)
{
    std::vector<Choice> choices;
    if (cipher)
        for (const int size : cipher->As<ICipherParameters>().GetDescription().key_sizes)
            choices.push_back({size, KeySizeText(size)});
    return choices;
}

int DefaultKeySize(const ComponentPtr& cipher)
{
    return cipher ? static_cast<int>(GetCipherSettings(*cipher).key_size) : 0;
}

void AddCipher(Page& page)
{
    using enum IntegerOption;
    page.AddHeading("COMMON.GROUP_CIPHER");
    const ClassRow cipher(page, "cipher", "TESSALY.CIPHER", BinaryOption::Cipher, ComponentKind::Cipher,
                          class_id::kDefaultCipher);

    const int size = cipher.Parameter(CipherKeySize, DefaultKeySize(cipher.Create()));
    auto* sizes = Named(new QComboBox(&page), "keySize");
    FillList(sizes, KeySizes(cipher.Create()), size, KeySizeText(size));
    page.AddRow(Text("TESSALY.KEY_SIZE"), sizes, IsForced(CipherKeySize));
    if (!IsForced(CipherKeySize))
        QObject::connect(cipher.list(), &QComboBox::currentIndexChanged, sizes, Guard([=] {
                             const ComponentPtr chosen = cipher.Create();
                             FillList(sizes, KeySizes(chosen), ChosenValue(sizes, size), KeySizeText(size));
                             if (sizes->currentIndex() < 0)
                                 sizes->setCurrentIndex(sizes->findData(DefaultKeySize(chosen)));
                         }));

    const auto save = [=] {
        for (const IntegerOption option : {CipherBlockSize, CipherRounds, CipherScheme})
            SetParameter(option);
        SetParameter(CipherKeySize, ChosenValue(sizes, size));
        cipher.Save();
    };
    const auto create = [=] {
        return CreateCipher({cipher.chosen(), ParameterInForce(CipherKeySize, ChosenValue(sizes, size)),
                             ParameterInForce(CipherBlockSize), ParameterInForce(CipherRounds),
                             ParameterInForce(CipherScheme)});
    };
    page.OnSave({cipher.list(), sizes}, save, [=] { RequireWorkable(create); });

    const auto mode = [](ChainingMode value, const char* key) {
        return Choice{static_cast<int>(value), Text(key)};
    };
    const bool ecb = GetIntegerOption(CipherChainingMode) == static_cast<int>(ChainingMode::Ecb);
    page.AddList("mode", "TESSALY.MODE", CipherChainingMode,
                 {mode(ChainingMode::Ctr, "COMMON.CIPHER_MODE_CTR"),
                  mode(ChainingMode::Cbc, "COMMON.CIPHER_MODE_CBC"),
                  mode(ChainingMode::Cfb, "COMMON.CIPHER_MODE_CFB"),
                  mode(ChainingMode::Ofb, "COMMON.CIPHER_MODE_OFB")},
                 Text(ecb ? "COMMON.CIPHER_MODE_ECB" : "COMMON.CIPHER_MODE_UNKNOWN"));
}

void AddHashFunction(Page& page)
{
    using enum IntegerOption;
    page.AddHeading("TESSALY.GROUP_HASHING");
    const ClassRow hash(page, "hash", "TESSALY.HASH", BinaryOption::HashFunction, ComponentKind::Hash,
                        class_id::kDefaultHash);

    // All hash functions stretch passwords alike.
    const ComponentPtr model = CreateComponent(class_id::kDefaultHash);
    const auto& defaults = model->As<IHashParameters>();
    const HashDescription description = defaults.GetDescription();
    const auto scheme_name = [&](std::uint32_t scheme) {
        return scheme - 1 < description.schemes.size() ? ToQt(description.schemes[scheme - 1])
                                                       : Text("TESSALY.NOT_INSTALLED");
    };

    const int scheme = hash.Parameter(HashScheme, defaults.GetScheme());
    auto* schemes = Named(new QComboBox(&page), "scheme");
    FillList(schemes, {{hash_scheme::kArgon2id, scheme_name(hash_scheme::kArgon2id)}}, scheme,
             scheme_name(scheme));
    page.AddRow(Text("TESSALY.SCHEME"), schemes, IsForced(HashScheme));

    auto* passes = Named(new QSpinBox(&page), "passes");
    passes->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    passes->setRange(static_cast<int>(description.passes.front()),
                     static_cast<int>(description.passes.back()));
    passes->setValue(hash.Parameter(HashPasses, defaults.GetPasses()));
    page.AddRow(Text("TESSALY.PASSES"), passes, IsForced(HashPasses));

    const auto save = [=] {
        SetParameter(HashSize);
        SetParameter(HashPasses, passes->value());
        SetParameter(HashScheme, ChosenValue(schemes, scheme));
        hash.Save();
    };
    const auto create = [=] {
        return CreateHashFunction({hash.chosen(), ParameterInForce(HashSize),
                                   ParameterInForce(HashPasses, passes->value()),
                                   ParameterInForce(HashScheme, ChosenValue(schemes, scheme))});
    };
    page.OnSave({hash.list(), schemes, passes}, save, [=] { RequireWorkable(create); });
}

void AddCompressor(Page& page)
{
    page.AddHeading("TESSALY.GROUP_COMPRESSION");
    const ClassRow compressor(page, "compressor", "TESSALY.COMPRESSOR", BinaryOption::Compressor,
                              ComponentKind::Compressor, class_id::kDefaultCompressor);
    page.OnSave({compressor.list()}, [=] {
        SetParameter(IntegerOption::CompressorScheme);
        compressor.Save();
    });
    page.AddNumber("level", "TESSALY.LEVEL", IntegerOption::CompressionLevel, compression_level::kStore,
                   compression_level::kBest);

    constexpr auto kExtensions = StringOption::DontCompressExtensions;
    QLineEdit* extensions = page.AddText("dontCompress", Text("TESSALY.DONT_COMPRESS"),
                                         GetDontCompressExtensions(), IsForced(kExtensions));
    extensions->setPlaceholderText(Text("TESSALY.DONT_COMPRESS_DEFAULT"));
    page.OnSave({extensions}, [=] { SetStringOption(kExtensions, FromQt(extensions->text().trimmed())); });
}

} // namespace

void AddAlgorithmOptions(Page& page)
{
    AddCipher(page);
    AddHashFunction(page);
    AddCompressor(page);
    page.AddNote("TESSALY.NOTE_ALGORITHMS");
}

} // namespace velkarn::tessaly
