// The directory of a container or backup, and the contents that it points to. The input is a byte that
// chooses the kind of storage, the data area and the agent data behind their 16-bit lengths, and the
// directory.

#include "fuzz/targets/sealed_file.h"

#include "base/byte_io.h"
#include "base/file_system.h"
#include "components/class_ids.h"
#include "engines/storage/catalog.h"
#include "support/storage/storages.h"

#include <array>
#include <unistd.h>

namespace fuzz {
namespace {

constexpr std::size_t kBlockSize = 16;
constexpr std::uint64_t kMostBytesRead = 1 << 16;

constexpr struct Variant {
    StorageKind kind;
    Guid compressor;
    ChainingMode mode;
} kVariants[] = {
    {StorageKind::Container, class_id::kZstandard, ChainingMode::Ctr},
    {StorageKind::Container, class_id::kNoCompression, ChainingMode::Cbc},
    {StorageKind::Container, class_id::kBzip2, ChainingMode::Cfb},
    {StorageKind::Backup, class_id::kNoCompression, ChainingMode::Ctr},
};

/// Made once: asking the components for their settings costs more than some whole runs.
const Algorithms& AlgorithmsOf(const Variant& variant)
{
    static const auto all = [] {
        std::array<Algorithms, std::size(kVariants)> made;
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i] = test::QuickAlgorithms();
            made[i].compressor = GetCompressorSettings(*CreateComponent(kVariants[i].compressor));
            made[i].cipher.mode = kVariants[i].mode;
        }
        return made;
    }();
    return all[&variant - kVariants];
}

OpenedAreas ReadAreas(ByteReader& in)
{
    return {ToBytes(in.bytes(in.u16())), ToSecretBytes(in.bytes(in.u16())), ToBytes(in.rest())};
}

void ReadFiles(const IEncryptedDirectory& folder)
{
    for (const IEncryptedFile* file : folder.GetFiles()) {
        Bytes buffer(std::min(file->GetSize(), kMostBytesRead));
        Accepts([&] { file->OpenReader()->Read(buffer); });
        Accepts([&] { file->GetThumbnails(); });
    }
    for (const IEncryptedDirectory* child : folder.GetDirectories())
        ReadFiles(*child);
}

/// Whether every file came out.
bool Extract(IEncryptedDirectory& root)
{
    const test::TempDir folder;
    test::MakeDirs(folder / "a/b");
    bool complete = false;
    Accepts([&] {
        const auto go_on = [](const xstring&, const generic_error&) { return ErrorAction::Continue; };
        complete = root.ExtractAll(test::Path(folder / "a/b"), {ReplaceAlways, go_on}).complete();
    });
    Expect(ListDir(test::Path(folder.path())).size() == 1 && ListDir(test::Path(folder / "a")).size() == 1,
           "an extraction stays in its folder");
    return complete;
}

bool Run(ByteView input)
{
    xstring path;
    StorageAgentPtr storage;
    const bool opened = Accepts([&] {
        ByteReader in(input);
        const Variant& variant = kVariants[in.u8() % std::size(kVariants)];
        const OpenedAreas areas = ReadAreas(in);
        path = Seal(variant.kind == StorageKind::Backup ? class_id::kBackupAgent : class_id::kContainerAgent,
                    AlgorithmsOf(variant), areas);
        storage = OpenStorage(path, OpenMode::Update, FixedKey);
    });
    if (!opened)
        return false;

    bool complete = true;
    storage->GetProperties().GetContentCounts();
    storage->GetProperties().GetSpaceStatistics();
    for (const TargetNumber target : storage->GetTargets()) {
        const ScopedModeWord deleted_too(*storage, ModeWord::ReadDeleted);
        ReadFiles(storage->GetRoot(target));
        complete = Extract(storage->GetRoot(target)) && complete;
    }

    Accepts([&] { storage->Compress(); });
    storage.reset();
    Expect(Accepts([&] { OpenStorage(path, OpenMode::ReadOnly, FixedKey); }),
           "a storage still opens after Compress");
    return complete;
}

Seeds MakeSeeds()
{
    const test::TempDir folder;
    test::WriteFile(folder / "d/text", "some text, some text, some text");
    test::WriteFile(folder / "d/e/empty", "");
    test::WriteFile(folder / "d/holes", "");
    test::WriteFile(folder / "gone", "deleted");
    test::WriteFile(folder / "picture", "pixels");
    Expect(truncate((folder / "d/holes").c_str(), 1 << 14) == 0 &&
               symlink("..", (folder / "d/up").c_str()) == 0,
           "the sources can be made");

    Seeds seeds;
    for (const Variant& variant : kVariants) {
        const xstring path = ScratchPath();
        const auto storage =
            CreateStorage(path, variant.kind, FixedKey, IfExists::Fail, AlgorithmsOf(variant));
        IEncryptedDirectory& root = storage->GetRoot();
        root.RunAdd({test::Path(folder / "d"), test::Path(folder / "gone"), test::Path(folder / "picture")},
                    {});
        if (IEncryptedFile* picture = root.FindFile(u"picture")) {
            picture->SetThumbnails({SecretBytes{1}, SecretBytes{2, 3}, SecretBytes{}});
            picture->SetKeywords(u"sea");
            root.DeleteItem(u"gone");
        }
        storage->Close();

        const auto [data, agent_data, directory] = Unseal(path);
        ByteWriter seed;
        seed.u8(seeds.size()).u16(data.size()).bytes(data).u16(agent_data.size()).bytes(agent_data);
        seeds.push_back(ToSeed(seed.bytes(directory).view()));
    }
    return seeds;
}

/// The directory alone, which is far quicker without a file around it.
bool RunCatalog(ByteView input)
{
    storage::Catalog catalog;
    const bool loaded = Accepts([&] {
        storage::CatalogLoader loader(kBlockSize);
        loader.Apply(input);
        catalog = loader.Finish();
    });
    for (const auto& node : catalog.nodes()) {
        node->Path();
        const storage::Content& content = node->content;
        for (std::size_t frame = 0; frame < content.frames.size(); ++frame) {
            std::uint64_t placed = 0;
            for (const platform::Extent& place : content.PlacesOfFrame(frame)) {
                Expect(place.offset + place.size <= content.size, "a frame lies within its file");
                placed += place.size;
            }
            Expect(placed == content.PlainFrameSize(frame), "every byte of a frame has a place");
        }
    }
    return loaded;
}

Seeds CatalogSeeds()
{
    Seeds seeds;
    for (const std::string& seed : MakeSeeds()) {
        ByteReader in(AsBytes(seed).subspan(1));
        seeds.push_back(ToSeed(ReadAreas(in).directory));
    }
    return seeds;
}

} // namespace

Targets DirectoryTargets()
{
    return {{"directory", RunCatalog, CatalogSeeds}, {"storage", Run, MakeSeeds}};
}

} // namespace fuzz
