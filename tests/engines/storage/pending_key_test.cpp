#include "fixture.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>

// A new file's key is made while the sources are walked: what fails, and in which order.
namespace velkarn {
namespace {

using namespace std::chrono_literals;

enum class KeyEnd { Made, MayNotCreate, Fails };

/// The password key, held back until the walk has shown its progress, and then spoilt as the case says.
class HeldKey {
public:
    explicit HeldKey(KeyEnd end, bool after_walk = true) : end_(end), walked_any_(!after_walk) {}

    KeyCallback callback()
    {
        return [this](KeyRequest& request) {
            PasswordKey()(request);
            ASSERT_TRUE(request.deferred) << "The key was made before the walk.";
            request.deferred->build = [this,
                                       build = std::move(request.deferred->build)](KeyBlockRecord& record) {
                {
                    // Long enough for any walk; the order is what the tests look at, not the time.
                    std::unique_lock lock(mutex_);
                    walked_before_key_ = walked_.wait_for(lock, 30s, [&] { return walked_any_; });
                }
                const std::uint8_t answer = build(record);
                if (end_ == KeyEnd::MayNotCreate)
                    record.rights = key_rights::kDecrypt;
                if (end_ == KeyEnd::Fails)
                    throw velkarn_error("ERR.NO_RNG");
                return answer;
            };
        };
    }

    TransferCallbacks transfer(bool go_on_after_errors)
    {
        TransferCallbacks callbacks{.progress = [this](const xstring&, int, int) {
            {
                const std::lock_guard lock(mutex_);
                walked_any_ = true;
            }
            walked_.notify_all();
            return true;
        }};
        if (go_on_after_errors) {
            callbacks.error = [this](const xstring&, const generic_error&) {
                ++errors_asked;
                return ErrorAction::Continue;
            };
        }
        return callbacks;
    }

    bool walked_before_key() const { return walked_before_key_; }
    int errors_asked = 0;

private:
    const KeyEnd end_;
    std::mutex mutex_;
    std::condition_variable walked_;
    bool walked_any_;
    bool walked_before_key_ = false;
};

/// What the folder of the storage holds besides the sources.
std::vector<std::string> Beside(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != "in")
            names.push_back(entry.path().filename());
    }
    return names;
}

class PendingKey : public StorageTest {};

TEST_F(PendingKey, TheKeyThatFailsIsTheErrorAndNothingIsWrittenOrAsked)
{
    struct Case {
        KeyEnd end;
        bool walk_fails;
        bool go_on_after_errors;
        const char* error; ///< Null for none; a walk that fails says why in a text of its own.
    };
    const Case cases[] = {
        {KeyEnd::Made, false, false, nullptr},
        {KeyEnd::Made, true, false, ""},
        {KeyEnd::Made, true, true, nullptr},
        {KeyEnd::MayNotCreate, false, false, "ERR.KEY_RIGHTS"},
        {KeyEnd::MayNotCreate, true, false, "ERR.KEY_RIGHTS"},
        {KeyEnd::MayNotCreate, true, true, "ERR.KEY_RIGHTS"},
        {KeyEnd::Fails, false, false, "ERR.NO_RNG"},
        {KeyEnd::Fails, true, true, "ERR.NO_RNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key end " << static_cast<int>(c.end) << ", walk fails "
                                        << c.walk_fails << ", going on " << c.go_on_after_errors);
        std::vector<xstring> sources;
        for (int i = 0; i < 300; ++i)
            sources.push_back(Path(Source("file" + std::to_string(i), std::string(i, 'x'))));
        if (c.walk_fails)
            sources.push_back(Path(in + "/missing"));

        HeldKey key(c.end);
        const auto storage = CreateStorage(Path(box), StorageKind::Container, key.callback(), IfExists::Fail,
                                           QuickAlgorithms());
        const auto add = [&] { storage->GetRoot().RunAdd(sources, key.transfer(c.go_on_after_errors)); };
        if (!c.error) {
            add();
            storage->Close();
            EXPECT_EQ(StoredTree(box).size(), 300U);
            EXPECT_EQ(key.errors_asked, c.walk_fails ? 1 : 0);
        } else if (*c.error) {
            EXPECT_THAT(add, FailsWith(c.error));
            EXPECT_EQ(key.errors_asked, 0) << "The user heard of a source before the key failed.";
            EXPECT_THAT([&] { storage->Close(); }, FailsWith(c.error));
            EXPECT_FALSE(storage->IsOpen());
            EXPECT_THAT(Beside(dir.path()), IsEmpty());
        } else {
            EXPECT_THROW(add(), generic_error);
            storage->Discard();
            EXPECT_THAT(Beside(dir.path()), IsEmpty());
        }
        EXPECT_TRUE(key.walked_before_key());
        std::filesystem::remove(box);
    }
}

TEST_F(PendingKey, AKeyThatFailsAtTheFirstQuestionIsNoFailureOfASource)
{
    // Two sources of one name: the second asks whether to replace the first, and waits for the key.
    const std::vector<xstring> sources{Path(Source("a/same", "1")), Path(Source("b/same", "2"))};
    HeldKey key(KeyEnd::Fails);
    TransferCallbacks callbacks = key.transfer(true);
    int replace_asked = 0;
    callbacks.replace = [&](NameConflict&) {
        ++replace_asked;
        return ReplaceAnswer::Replace;
    };
    const auto storage =
        CreateStorage(Path(box), StorageKind::Container, key.callback(), IfExists::Fail, QuickAlgorithms());
    EXPECT_THAT([&] { storage->GetRoot().RunAdd(sources, callbacks); }, FailsWith("ERR.NO_RNG"));
    EXPECT_EQ(replace_asked, 0);
    EXPECT_EQ(key.errors_asked, 0) << "The key's failure was told as one of a source.";
    storage->Discard();
    EXPECT_THAT(Beside(dir.path()), IsEmpty());
}

TEST_F(PendingKey, AFileThatCannotBeCreatedLetsTheKeyFailFirst)
{
    WriteFile(box, "taken");
    for (const KeyEnd end : {KeyEnd::Made, KeyEnd::MayNotCreate}) {
        HeldKey key(end, false);
        const auto create = [&] {
            CreateStorage(Path(box), StorageKind::Backup, key.callback(), IfExists::Fail, QuickAlgorithms());
        };
        if (end == KeyEnd::Made)
            EXPECT_THROW(create(), win_error);
        else
            EXPECT_THAT(create, FailsWith("ERR.KEY_RIGHTS"));
        EXPECT_EQ(ReadFile(box), "taken");
    }
}

} // namespace
} // namespace velkarn
