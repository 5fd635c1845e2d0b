#include "fixture.h"

#include "base/crc32.h"
#include "base/encoders.h"
#include "base/file_system.h"
#include "base/md5.h"
#include "base/temp_files.h"
#include "platform/io_faults.h"
#include "suite/format8.h"
#include "suite/options.h"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace velkarn {
namespace {

using RoundTrip = StorageTest;

TEST_F(RoundTrip, KeepsAnAwkwardTreeAlsoThroughCompress)
{
    MakeAwkwardTree(in + "/tree");
    const Tree expected = Snapshot(in, Compare::ContentsModesAndTimes);
    for (const StorageKind kind : {StorageKind::Container, StorageKind::Backup}) {
        const std::string path = dir / (kind == StorageKind::Backup ? "x.ebk" : "x.edc");
        Store(path, {in + "/tree"}, kind);
        VerifyStorageFile(Path(path));
        EXPECT_EQ(StoredTree(path, Compare::ContentsModesAndTimes), expected);
        for (const std::string& secret : {std::string("contents of"), std::string("h\0i\0d\0d\0e\0n", 11)})
            EXPECT_EQ(ReadFile(path).find(secret), std::string::npos);

        Reopen(path, OpenMode::Update)->Compress();
        VerifyStorageFile(Path(path));
        EXPECT_EQ(StoredTree(path, Compare::ContentsModesAndTimes), expected);
    }
}

/// Each file gets its own mode, whatever a new file would get from the umask or from a default ACL of its
/// folder, which takes the umask's place. Files without a name are made with their mode, and a folder
/// remembers what that gave the first of them, so each mode comes twice; more modes than it remembers, too.
TEST_F(RoundTrip, EachFileGetsItsOwnModeWhateverTheUmaskOrADefaultAclWouldGiveIt)
{
    constexpr unsigned kModes[] = {0400, 0440, 0444, 0600, 0640, 0644, 0664, 0755, 0777, 01644, 04755, 02770};
    const auto names_of = [](unsigned mode) {
        return std::array{std::to_string(mode), std::to_string(mode) + " again"};
    };
    for (const unsigned mode : kModes) {
        for (const std::string& name : names_of(mode)) {
            const std::string file = Source("m/" + name, "bytes");
            ASSERT_EQ(chmod(file.c_str(), mode), 0);
        }
    }
    Store(box, {in + "/m"});
    const auto expect_modes = [&](const std::string& folder, const std::string& label) {
        for (const unsigned mode : kModes) {
            for (const std::string& name : names_of(mode)) {
                struct stat status = {};
                ASSERT_EQ(stat((folder + "/m/" + name).c_str(), &status), 0);
                // Set-id bits are never restored.
                EXPECT_EQ(status.st_mode & 07777, mode & 01777) << label << ": " << name;
            }
        }
    };

    const mode_t umask_before = umask(0);
    for (const mode_t mask : {0000, 0002, 0022, 0077}) {
        umask(mask);
        const std::string folder = dir / ("umask" + std::to_string(mask));
        Reopen(box)->GetRoot().ExtractAll(Path(folder), {{}, GoOn});
        expect_modes(folder, "umask " + std::to_string(mask));
    }
    {
        // Where a file cannot be made without a name, it is made private under one of ours, stays so while
        // it is written, and then its mode must still be set, although the umask would not have taken from
        // it.
        const platform::NoUnnamedFiles unnamed_files_unavailable;
        umask(0022);
        const std::string folder = dir / "named";
        std::vector<unsigned> modes_while_written;
        {
            const platform::IoHook look([&](platform::Io kind) {
                if (kind != platform::Io::Write)
                    return 0;
                for (const auto& entry : std::filesystem::directory_iterator(folder + "/m")) {
                    struct stat status = {};
                    if (ParseOwnTemporaryName(entry.path().filename().string()) &&
                        lstat(entry.path().c_str(), &status) == 0)
                        modes_while_written.push_back(status.st_mode & 07777);
                }
                return 0;
            });
            Reopen(box)->GetRoot().ExtractAll(Path(folder), {{}, GoOn});
        }
        EXPECT_THAT(modes_while_written, testing::SizeIs(testing::Ge(std::size(kModes))));
        EXPECT_THAT(modes_while_written, testing::Each(0600u));
        expect_modes(folder, "without unnamed files");
    }
    umask(0);

    // As the default of a folder: user::rwx, group::---, other::---, without the umask, which would take the
    // group and other bits of its files; and one with a named user and a mask, whose entries a file gets
    // beside those of its mode. Either way a file must end as a private one does that has its mode set.
    const std::vector<std::vector<std::uint32_t>> default_acls = {
        {2, 0x00070001, ~0U, 0x00000004, ~0U, 0x00000020, ~0U},
        {2, 0x00070001, ~0U, 0x00070002, 1234, 0x00050004, ~0U, 0x00070010, ~0U, 0x00050020, ~0U}};
    const auto access_acl = [](const std::string& path) {
        std::string acl(256, '\0');
        const ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size());
        EXPECT_TRUE(size >= 0 || errno == ENODATA) << path << ": " << std::strerror(errno);
        return acl.substr(0, std::max<ssize_t>(size, 0));
    };
    for (std::size_t index = 0; index < default_acls.size(); ++index) {
        const std::string folder = dir / ("acl" + std::to_string(index));
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        const std::vector<std::uint32_t>& acl = default_acls[index];
        if (setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size() * sizeof acl[0], 0) !=
            0) {
            // A file system without ACLs gives nothing to test.
            EXPECT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
            break;
        }
        Reopen(box)->GetRoot().ExtractAll(Path(folder), {{}, GoOn});
        expect_modes(folder, "default ACL " + std::to_string(index));
        for (const unsigned mode : kModes) {
            const std::string set = folder + "/m/private, then set";
            const int file = open(set.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            ASSERT_GE(file, 0);
            EXPECT_EQ(fchmod(file, mode & 01777), 0);
            close(file);
            EXPECT_EQ(access_acl(folder + "/m/" + std::to_string(mode)), access_acl(set)) << std::oct << mode;
            unlink(set.c_str());
        }
    }
    umask(umask_before);
}

TEST_F(RoundTrip, WorksWithEveryCipherModeCompressorAndHash)
{
    using namespace class_id;
    Source("empty", "");
    Source("small", "sixteen bytes !!");
    Source("tail of one byte", Noise((1 << 20) + 1));
    const struct {
        Guid cipher;
        ChainingMode mode;
        Guid compressor, hash;
    } cases[] = {{kAes, ChainingMode::Ecb, kNoCompression, kSha1},
                 {kTwofish, ChainingMode::Cbc, kBzip2, kSha256},
                 {kSerpent, ChainingMode::Cfb, kZstandard, kSha512},
                 {kAes, ChainingMode::Ofb, kNoCompression, kSha256},
                 {kAes, ChainingMode::Cbc, kZstandard, kSha512}};
    for (const auto& [cipher, mode, compressor, hash] : cases) {
        const TempDir folder;
        const auto storage = NewStorage(folder / "x", StorageKind::Container,
                                        {{.class_id = cipher, .mode = mode},
                                         {compressor},
                                         {.class_id = hash, .scheme = hash_scheme::kPlain}});
        storage->GetRoot().RunAdd({Path(in + "/empty"), Path(in + "/small")}, {});
        storage->Close();
        Store(folder / "x", {in + "/tail of one byte"});
        VerifyStorageFile(Path(folder / "x"));
        EXPECT_EQ(StoredTree(folder / "x"), Snapshot(in)) << static_cast<int>(mode);
    }
}

TEST_F(RoundTrip, KeepsHolesEvenWhenTheyAreTooManyForTheHeader)
{
    const std::string path = Source("holes", "");
    const int file = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    for (off_t i = 1; i <= 1500; ++i)
        ASSERT_EQ(pwrite(file, "data", 4, i * 16384), 4);
    close(file);

    Store(box, {path});
    const auto storage = Reopen(box);
    storage->GetRoot().ExtractAll(Path(out), {});
    EXPECT_EQ(Snapshot(out), Snapshot(in));
    EXPECT_LE(GetFileStatus(Path(out + "/holes")).allocated, 2 * GetFileStatus(Path(path)).allocated);
    EXPECT_TRUE(ReadAll(*storage->GetRoot().FindFile(u"holes")) == ReadFile(path));
}

TEST_F(RoundTrip, ReadersWorkFromAnotherThreadDuringAnAddAndFailAfterTheClose)
{
    MakeAwkwardTree(in);
    const auto storage = NewStorage(box);
    storage->GetRoot().RunAdd({Path(in)}, {});
    const auto files = storage->GetRoot().GetDirectories().at(0)->GetFiles();

    auto reading = std::async(std::launch::async, [&] {
        for (const IEncryptedFile* file : files) {
            const std::string path = in + '/' + file->GetName().native();
            EXPECT_TRUE(!file->GetLinkTarget().empty() || ReadAll(*file) == ReadFile(path)) << path;
        }
    });
    storage->GetRoot().GetSubdirectory(u"again", IfMissing::Create)->RunAdd({Path(in)}, {});
    reading.get();

    const auto reader = files.front()->OpenReader();
    storage->Close();
    std::uint8_t byte[1];
    EXPECT_THAT([&] { reader->Read(byte); }, FailsWith("STORAGE.ERR_NOT_OPEN"));
}

TEST_F(RoundTrip, AVerifiedCloseCommitsAndReportsOnTheCallersThreadWhileTheTreeIsFreed)
{
    for (int index = 0; index < 300; ++index)
        Source("many/file-" + std::to_string(index), std::string(100 + index * 97, char('a' + index % 26)));
    const Tree expected = Snapshot(in, Compare::ContentsModesAndTimes);
    const auto storage = NewStorage(box);
    storage->GetRoot().RunAdd({Path(in + "/many")}, {});

    const std::thread::id caller = std::this_thread::get_id();
    int reports = 0;
    storage->CloseVerified([&](const xstring&, int, int) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ++reports;
        return true;
    });
    EXPECT_FALSE(storage->IsOpen());
    EXPECT_GT(reports, 0);
    EXPECT_EQ(StoredTree(box, Compare::ContentsModesAndTimes), expected);
}

TEST_F(RoundTrip, EqualFilesShareNoBytesOfTheirCiphertextOrHeaders)
{
    // More files than one draw of random bytes serves, so that the draws follow one another.
    for (int index = 0; index < 600; ++index)
        Source("same/" + std::to_string(index), "the same few words\n");
    Store(box, {in + "/same"});

    const std::string text = ReadFile(box);
    const auto segment = LoadVerificationDescriptors(Path(box)).at(0);
    const std::string_view data = std::string_view(text).substr(segment.DataOffset, segment.DataSize);
    std::unordered_set<std::string_view> seen;
    for (std::size_t at = 0; at + 16 <= data.size(); ++at)
        ASSERT_TRUE(seen.insert(data.substr(at, 16)).second) << at;
}

TEST_F(RoundTrip, SettingsChooseWhatIsCompressed)
{
    const std::string text(100'000, 't');
    SetStringOption(StringOption::DontCompressExtensions, u"zip; .JPG");
    // Extensions ignore the case of letters, and a leading dot starts none.
    const struct {
        const char* name;
        bool stored;
    } cases[] = {{"a.jpg", true}, {"b.ZiP", true}, {"a.txt", false}, {".zip", false}, {"zip", false}};
    for (const auto& one : cases)
        Store(dir / (std::string(one.name) + ".edc"), {Source(one.name, text)});
    SetStringOption(StringOption::DontCompressExtensions, u"");
    for (const auto& one : cases) {
        const std::size_t size = ReadFile(dir / (std::string(one.name) + ".edc")).size();
        if (one.stored)
            EXPECT_GT(size, text.size()) << one.name;
        else
            EXPECT_LT(size, 2000U) << one.name;
    }
}

/// A backup of one file, with the storage key that it was made under.
struct OneFileBackup {
    SecretBytes key;
    std::string bytes;
    STORAGE_VERIFICATION_DESCRIPTOR segment;
    std::optional<format8::ParameterRecord> record;
    ComponentPtr cipher;
    AddReport report;

    OneFileBackup(const std::string& box, const std::string& file)
    {
        const auto spy = [&](KeyRequest& request) {
            // It reads the answer, so it takes it whole.
            request.may_defer = false;
            PasswordKey()(request);
            key = request.block.key;
        };
        const auto storage =
            CreateStorage(Path(box), StorageKind::Backup, spy, IfExists::Fail, QuickAlgorithms());
        report = storage->GetRoot().RunAdd({Path(file)}, {});
        storage->Close();
        bytes = ReadFile(box);
        segment = LoadVerificationDescriptors(Path(box)).at(0);
        record = format8::ParameterRecord::Decode(AsBytes(bytes).last(segment.TrailerSize));
        cipher = CreateCipher(record->algorithms.cipher);
        cipher->As<ICipherParameters>().SetKey(key);
    }

    ByteView data() const { return AsBytes(bytes).subspan(segment.DataOffset, segment.DataSize); }

    /// The header at the end of the data area, found as recovery finds it.
    std::optional<format8::FileHeader> LastHeader() const { return HeaderBefore(data().size()); }

    /// The header that ends at `end` in the data area, and its size.
    std::optional<format8::FileHeader> HeaderBefore(std::size_t end, std::size_t* header_size = nullptr) const
    {
        cipher->As<ICipherParameters>().SetChainingMode(ChainingMode::Cbc);
        std::optional<format8::FileHeader> header;
        std::size_t size = 16;
        for (; !header && size <= std::min(end, format8::kMaxFileHeaderSize); size += 16) {
            Bytes tail = ToBytes(data().first(end).last(size));
            cipher->As<IBlockCipher>().Init();
            cipher->As<IBlockCipher>().Decrypt(tail);
            header = format8::FileHeader::Decode(tail, 16);
        }
        if (header_size)
            *header_size = size - 16;
        return header;
    }

    /// Every file's header, from the last to the first, as recovery finds them.
    std::vector<format8::FileHeader> Headers() const
    {
        std::vector<format8::FileHeader> headers;
        for (std::size_t end = data().size(), size = 0; end > 0; end -= size + headers.back().data_size) {
            auto header = HeaderBefore(end, &size);
            if (!header)
                break;
            headers.push_back(std::move(*header));
        }
        return headers;
    }
};

TEST_F(RoundTrip, AFileCanBeRecoveredFromItsHeaderAndTheTrailerAlone)
{
    const std::string contents = Noise(1'500'000);
    const OneFileBackup backup(box, Source("file", contents));
    const auto header = backup.LastHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->path, u"File System" + RealPath(Path(in + "/file")));
    EXPECT_EQ(header->content_digest, MD5Digest(AsBytes(contents)));

    auto& parameters = backup.cipher->As<ICipherParameters>();
    parameters.SetChainingMode(backup.record->algorithms.cipher.mode);
    parameters.SetIV(header->iv);
    const ComponentPtr compressor = CreateCompressor(backup.record->algorithms.compressor);
    BufferSink<> plain;
    compressor->As<ICompressorStream>().Init(CompressorDirection::Decompress, plain);
    auto& decrypt = backup.cipher->As<ICipherStream>();
    decrypt.Init(CipherDirection::Decrypt, compressor->As<ICompressorStream>());
    decrypt.Write(backup.data().first(header->data_size));
    decrypt.Done();
    EXPECT_TRUE(AsChars(plain.bytes) == contents);
}

// A large file's digest comes from a read of its own, beside the reads of its frames; when the file changes
// between the two, what is stored must still be what its digest says.
TEST_F(RoundTrip, ALargeFileThatChangesWhileItIsStoredKeepsADigestOfWhatWasStored)
{
    const std::string before = Noise(3'500'000, 1), after = Noise(3'500'000, 2);
    const std::string file = Source("file", before);
    // Reads of other threads are of the file until the storage has something to read back, which comes only
    // after the file has been read. Every part of it is read twice, and only the first read sees the old
    // bytes.
    const pid_t test = gettid();
    int reads = 0;
    const platform::IoHook change_after_the_first_read([&](platform::Io kind) {
        // In place and at its size, so that no read finds it short.
        if (kind == platform::Io::Read && gettid() != test && ++reads == 2) {
            const int changing = open(file.c_str(), O_WRONLY | O_CLOEXEC);
            EXPECT_EQ(pwrite(changing, after.data(), after.size(), 0), static_cast<ssize_t>(after.size()));
            close(changing);
        }
        return 0;
    });
    const OneFileBackup backup(box, file);
    ASSERT_GE(reads, 2);
    const auto header = backup.LastHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->content_digest, MD5Digest(AsBytes(after)));
    // Stored again once it was still, it is yet no trustworthy copy of what was there when the run began.
    EXPECT_THAT(backup.report.changed, ElementsAre(Path(file)));
    EXPECT_THAT(backup.report.stored, IsEmpty());
    EXPECT_EQ(StoredTree(box), Snapshot(in));
    VerifyStorageFile(Path(box));
}

TEST_F(RoundTrip, ALargeFileThatStaysStillIsStoredAtTheFirstTry)
{
    // Its digest comes from a read of its own; one that saw other bytes than the frames would store the file
    // again and call it changed.
    const std::string bytes = Noise(3'500'000, 1);
    const std::string file = Source("file", bytes);
    const OneFileBackup backup(box, file);
    ASSERT_EQ(backup.report.stored.size(), 1U);
    EXPECT_EQ(backup.report.stored[0].path, Path(file));
    EXPECT_THAT(backup.report.changed, IsEmpty());
    const auto header = backup.LastHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->content_digest, MD5Digest(AsBytes(bytes)));
}

// Digests are taken two at a time, of the small files of a batch and of large files read ahead, and each
// must still be that of its own file, whatever the sizes of the two.
TEST_F(RoundTrip, EachFileHeaderHoldsTheDigestOfItsOwnFile)
{
    std::map<std::string, std::string> files;
    // The long digest of the largest keeps its thread busy while the many large files that follow wait,
    // and the others take them two by two.
    const std::size_t sizes[] = {1,         63,         64,        65,        1000,      4099,      100'000,
                                 777'777,   1'048'576,  1'048'577, 1'300'000, 1'500'000, 2'100'000, 2'600'000,
                                 3'500'003, 40'000'000, 1'100'001, 1'100'002, 1'100'003, 1'100'004, 1'100'005,
                                 1'100'006, 1'100'007,  1'100'008, 1'100'009, 1'100'010, 1'100'011};
    for (const std::size_t size : sizes) {
        const std::string name = "file " + std::to_string(size);
        files[name] = Noise(size, static_cast<unsigned>(size % 1000));
        Source(name, files[name]);
    }
    const OneFileBackup backup(box, in);
    ASSERT_EQ(backup.report.stored.size(), files.size() + 1);
    const std::vector<format8::FileHeader> headers = backup.Headers();
    ASSERT_EQ(headers.size(), files.size());
    for (const format8::FileHeader& header : headers) {
        const std::string name = header.path.native().substr(header.path.native().rfind('/') + 1);
        ASSERT_EQ(files.count(name), 1U) << header.path.native();
        EXPECT_EQ(header.content_digest, MD5Digest(AsBytes(files[name]))) << name;
    }
}

TEST(FileHeader, APathThatDoesNotFitLosesItsOuterFolders)
{
    format8::FileHeader header{.iv = Bytes(16), .sparse_size = 1};
    header.runs.resize(format8::FileHeader::MaxRuns(16, 4));
    for (int i = 0; i < 300; ++i)
        header.path += u"folder/";
    header.path += u"name";

    const Bytes bytes = header.Encode();
    EXPECT_LE(bytes.size(), format8::kMaxFileHeaderSize);
    const auto decoded = format8::FileHeader::Decode(bytes, 16);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->runs, header.runs);
    EXPECT_TRUE(decoded->path.starts_with(u"folder/") && header.path.ends_with(decoded->path));
}

/// Recovery reads these bytes with no directory, so they are pinned here rather than only read back.
TEST(FileHeader, EncodesToTheBytesOfTheFormat)
{
    const auto hex = [](std::u16string_view text) { return ToBytes(*HexToBinary(text)); };
    format8::FileHeader plain{.data_size = 0xAABBCCDD, .path = u"dir/na\u00EFve \u20AC"};
    for (std::uint8_t i = 0; i < 16; ++i) {
        plain.iv.push_back(i);
        plain.content_digest[i] = static_cast<std::uint8_t>(0xF0 + i);
    }
    EXPECT_EQ(plain.Encode(0x11223344),
              hex(u"44332211c8f0eae06000ddccbbaa0000000102030405060708090a0b0c0d0e0f"
                  u"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff0000ffffffff6400690072002f006e00"
                  u"6100ef00760065002000ac20000000000000000000000000000000007fd6c9b7"));

    // With runs, and a path that keeps only its inner folders: 700 of them do not fit beside one run.
    format8::FileHeader sparse{
        .data_size = 0x123456, .iv = Bytes(16), .sparse_size = 0x0102030405, .runs = {{0x10, 0x20}}};
    for (int i = 0; i < 700; ++i)
        sparse.path += u"folder/";
    sparse.path += u"name";
    Bytes expected = hex(u"88776655c8f0eae000245634120000000000000000000000000000000000000000000000"
                         u"000000000000000000000000000001000000050403020100100000000000200000000000");
    const std::u16string_view kept = sparse.path.view().substr(48 * 7);
    for (const char16_t unit : kept) {
        expected.push_back(static_cast<std::uint8_t>(unit));
        expected.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    expected.resize(format8::kMaxFileHeaderSize - 4);
    const std::uint32_t crc = Crc32(expected);
    for (int shift = 0; shift < 32; shift += 8)
        expected.push_back(static_cast<std::uint8_t>(crc >> shift));
    EXPECT_EQ(sparse.Encode(0x55667788), expected);
}

} // namespace
} // namespace velkarn
