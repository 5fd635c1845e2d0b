#include "browser/core/thumbnails/thumbnailer.h"

#include "base/error.h"
#include "browser/core/thumbnails/thumbnail_images.h"
#include "suite/options.h"

#include <algorithm>

namespace velkarn::browser {

CThumbnailer::CThumbnailer()
{
    thread_.start();
}

CThumbnailer::~CThumbnailer()
{
    const std::scoped_lock lock(mutex_);
    ending_ = true;
    changed_.notify_all();
}

void CThumbnailer::Request(Client& client, const IEncryptedFile& file, const xstring& name)
{
    const std::scoped_lock lock(mutex_);
    const auto turn = std::ranges::find(turns_, &client, &Turn::client);
    (turn != turns_.end() ? *turn : turns_.emplace_back(Turn{&client, {}})).jobs.push_back({&file, name});
    changed_.notify_all();
}

std::vector<const IEncryptedFile*> CThumbnailer::Withdraw(Client& client)
{
    std::vector<const IEncryptedFile*> dropped;
    const std::scoped_lock lock(mutex_);
    if (const auto turn = std::ranges::find(turns_, &client, &Turn::client); turn != turns_.end()) {
        for (const Job& job : turn->jobs)
            dropped.push_back(job.file);
        turns_.erase(turn);
    }
    return dropped;
}

void CThumbnailer::WaitUntilIdle(const Client& client)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return served_ != &client; });
}

void CThumbnailer::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return ending_ || !turns_.empty(); });
        if (ending_)
            return;
        Turn turn = std::move(turns_.front());
        turns_.pop_front();
        Client& client = *turn.client;
        const Job job = std::move(turn.jobs.back());
        turn.jobs.pop_back();
        if (!turn.jobs.empty())
            turns_.push_back(std::move(turn));

        served_ = &client;
        lock.unlock();
        Generate(client, job);
        lock.lock();
        served_ = nullptr;
        changed_.notify_all();
    }
}

std::uint32_t ThumbnailSizeLimit()
{
    constexpr std::uint32_t kWhenUnreadable = 10 * 1024 * 1024;
    try {
        // In 32 bits, as other programs of the suite read the same option.
        return static_cast<std::uint32_t>(GetIntegerOption(IntegerOption::MaxSizeToCreateThumbnails)) * 1024U;
    } catch (const generic_error&) {
        return kWhenUnreadable;
    }
}

void CThumbnailer::Generate(Client& client, const Job& job) const
{
    try {
        // Read for each file, so that a change in the settings counts at once.
        const std::uint64_t size = job.file->GetSize();
        if (size == 0 || size >= ThumbnailSizeLimit())
            return;
        SecretBytes data(size);
        job.file->OpenReader()->Read(data);
        const int quality = GetIntegerOption(IntegerOption::ThumbnailJpegQuality);
        if (auto thumbnails = MakeThumbnails(DecodePicture(job.name, std::move(data)), quality))
            client.OnThumbnailsMade(*job.file, std::move(*thumbnails));
    } catch (const std::exception&) {
        // The file keeps its icon.
    }
}

} // namespace velkarn::browser
