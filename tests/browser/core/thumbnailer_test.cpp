#include "browser/core/thumbnails/thumbnailer.h"
#include "suite/options.h"
#include "support/core/process.h"
#include "support/storage/storages.h"

#include <QImage>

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

} // namespace
} // namespace test
