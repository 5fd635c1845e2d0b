#pragma once

#include "base/thread.h"
#include "components/storage_items.h"

#include <deque>

namespace velkarn::browser {

/// In bytes: a file of this size or more gets no thumbnail. The option counts KiB.
std::uint32_t ThumbnailSizeLimit();

/// Makes thumbnails in the background. Clients take turns, one file each, and a client's latest request comes
/// first, since that is where the user has scrolled to.
class CThumbnailer {
public:
    /// Must withdraw and wait until idle before it goes, and before the storage of its files closes.
    class Client {
    public:
        /// On the thumbnailer's thread. A file that gives no picture is not reported.
        virtual void OnThumbnailsMade(const IEncryptedFile& file, Thumbnails thumbnails) = 0;

    protected:
        ~Client() = default;
    };

    CThumbnailer();
    ~CThumbnailer();

    void Request(Client& client, const IEncryptedFile& file, const xstring& name);
    /// Returns the files that were still waiting; one may be in hand.
    std::vector<const IEncryptedFile*> Withdraw(Client& client);
    void WaitUntilIdle(const Client& client);

private:
    struct Job {
        const IEncryptedFile* file;
        xstring name;
    };
    struct Turn {
        Client* client;
        std::vector<Job> jobs;
    };

    void Run();
    void Generate(Client& client, const Job& job) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Turn> turns_;
    const Client* served_ = nullptr;
    bool ending_ = false;
    function_thread thread_{[this](thread&) { Run(); }, true};
};

} // namespace velkarn::browser
