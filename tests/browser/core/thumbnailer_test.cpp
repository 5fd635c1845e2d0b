#include "base/settings_store.h"
#include "browser/core/thumbnails/thumbnailer.h"
#include "suite/folders.h"
#include "suite/options.h"
#include "support/core/process.h"
#include "support/storage/storages.h"

#include <QImage>

#include <filesystem>

#include <gtest/gtest.h>

namespace test {
namespace {

using namespace velkarn;
using namespace velkarn::browser;

class Collector final : public CThumbnailer::Client {
public:
    void OnThumbnailsMade(const IEncryptedFile&, Thumbnails) override { ++made; }
    std::atomic<int> made = 0;
};

TEST(Thumbnailer, TakesTheLargestSizeFromTheSettingsOfTheMoment)
{
    const TempDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir / "a.png")));
    Store(dir / "c.edc", {dir / "a.png"});
    const StorageAgentPtr storage = Reopen(dir / "c.edc");
    const IEncryptedFile& file = *storage->GetRoot().FindFile(u"a.png");

    // Made while thumbnails are off, as a Browser is whose settings then change.
    SetIntegerOption(IntegerOption::MaxSizeToCreateThumbnails, 0);
    CThumbnailer thumbnailer;
    Collector collector;
    SetIntegerOption(IntegerOption::MaxSizeToCreateThumbnails, 16384);
    thumbnailer.Request(collector, file, u"a.png");
    EXPECT_TRUE(Eventually([&] { return collector.made == 1; }, 10));
    thumbnailer.WaitUntilIdle(collector);
}

TEST(Thumbnailer, SizeLimitIsTheOptionInKibInThirtyTwoBits)
{
    // A value of the wrong kind cannot be read.
    SetStringSetting({u"Velkarn", u"", u"Max Size to Create Thumbnails"}, u"large");
    EXPECT_EQ(ThumbnailSizeLimit(), 10U << 20);
    std::filesystem::remove(GetSettingsDir(OptionLayer::User).native() + "Velkarn.xml");
    DiscardSettings();

    for (const auto& [kib, limit] :
         {std::pair{16384, 16U << 20}, {0, 0U}, {-1, 0xFFFFFC00U}, {4 << 20, 0U}}) {
        SetIntegerOption(IntegerOption::MaxSizeToCreateThumbnails, kib);
        EXPECT_EQ(ThumbnailSizeLimit(), limit) << kib;
    }
}

} // namespace
} // namespace test
