/*
 * Tests CGraphicLoaders, which picks loaders by extension and completes names given without one.
 * It also tests CSurfaceManager, which shares decoded surfaces by name, caches released ones up to
 * a byte limit and evicts the oldest first. In-memory files and a fake loader that reads a size
 * from the file's text let each test control which files exist, which loader accepts them and how
 * many bytes each surface takes. Loading calls return false on success.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "base/Log.h"
#include "graphics/GraphicLoaders.h"
#include "graphics/Jpg.h"
#include "graphics/Png.h"
#include "graphics/SurfaceManager.h"
#include "support/TestSupport.h"

namespace sorbeth {
namespace {

// Files held in memory: name -> bytes.
class CMemoryFiles : public IImageFileSource {
 public:
  // Records every name asked for, including missing ones, so tests can check the lookup order. A
  // missing name gives null.
  std::unique_ptr<IImageStream> Open(const std::string& name) override {
    opened.push_back(name);
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    return std::make_unique<CMemoryImageStream>(it->second);
  }
  std::map<std::string, std::string> files;
  std::vector<std::string> opened;
};

// Accepts files whose text starts with its tag; the rest of the text is "WIDTHxHEIGHT" of a
// PIXEL_A8 surface (so its buffer size is width * height). Records every attempt.
class CTagLoader : public IGraphicLoader {
 public:
  CTagLoader(std::string tag, std::vector<std::string> extensions, std::vector<std::string>* log)
      : tag_(std::move(tag)), extensions_(std::move(extensions)), log_(log) {}
  void GetExtensions(std::vector<std::string>& list) const override {
    list.insert(list.end(), extensions_.begin(), extensions_.end());
  }
  bool Load(ISurface* surface, IImageStream& file) override {
    log_->push_back(tag_);
    std::string text;
    // Reads at most 1000 bytes. rfind(tag_, 0) only matches at position 0, so this is a prefix
    // test, and text without the tag fails.
    if (ReadWholeStream(file, text, 1000) || text.rfind(tag_, 0) != 0) return true;
    int w = 0, h = 0;
    if (std::sscanf(text.c_str() + tag_.size(), "%dx%d", &w, &h) != 2) return true;
    return surface->Init(w, h, ISurface::PIXEL_A8, 0);
  }

 private:
  std::string tag_;
  std::vector<std::string> extensions_;
  std::vector<std::string>* log_;
};

struct CLoaderFixture {
  std::shared_ptr<CMemoryFiles> files = std::make_shared<CMemoryFiles>();
  std::vector<std::string> tries;
  // Declared after files, which it is built from; member order sets the initialisation order.
  std::shared_ptr<CGraphicLoaders> loaders = std::make_shared<CGraphicLoaders>(files);
  CLoaderFixture() {
    // P is registered before J, and when the extension gives no match the loaders are tried in
    // this order.
    loaders->AddLoader(
        std::make_shared<CTagLoader>("P", std::vector<std::string>{"png", "PNG"}, &tries));
    loaders->AddLoader(
        std::make_shared<CTagLoader>("J", std::vector<std::string>{"jpg", "jpeg"}, &tries));
  }
};

TEST(GraphicLoaders, ExtensionPicksTheFirstLoaderThenEveryLoaderIsTried) {
  CLoaderFixture f;
  f.files->files = {{"a.jpg", "P2x2"}, {"b.jpg", "J3x3"}};
  CSurface s;
  ASSERT_FALSE(f.loaders->LoadFile(&s, "b.jpg"));
  // Only the jpg loader runs, because the extension picks it first and it succeeds.
  EXPECT_EQ(f.tries, (std::vector<std::string>{"J"}));  // the jpg loader first, and it succeeds
  f.tries.clear();
  ASSERT_FALSE(f.loaders->LoadFile(&s, "a.jpg"));  // PNG bytes named .jpg still load
  EXPECT_EQ(f.tries, (std::vector<std::string>{"J", "P"}));
  EXPECT_EQ(s.GetWidth(), 2);
}

TEST(GraphicLoaders, NameWithoutExtensionFindsThePngBeforeTheJpeg) {
  CLoaderFixture f;
  f.files->files = {{"bg.jpg", "J3x3"}, {"bg.png", "P2x2"}, {"only.jpeg", "J4x4"}};
  CSurface s;
  ASSERT_FALSE(f.loaders->LoadFile(&s, "bg"));
  EXPECT_EQ(s.GetWidth(), 2);
  // The bare name is opened first, then extensions are appended in loader order, and lookup stops
  // at the first file that loads.
  EXPECT_EQ(f.files->opened, (std::vector<std::string>{"bg", "bg.png"}));
  f.files->opened.clear();
  ASSERT_FALSE(f.loaders->LoadFile(&s, "only"));
  EXPECT_EQ(s.GetWidth(), 4);
  EXPECT_EQ(f.files->opened,
            (std::vector<std::string>{"only", "only.png", "only.PNG", "only.jpg", "only.jpeg"}));
  // A missing file and a file no loader accepts both fail.
  EXPECT_TRUE(f.loaders->LoadFile(&s, "missing"));
  f.files->files["junk.png"] = "nothing";
  EXPECT_TRUE(f.loaders->LoadFile(&s, "junk.png"));
}

TEST(GraphicLoaders, AddLoaderRefusesNullAndDuplicates) {
  CGraphicLoaders loaders(nullptr);
  auto png = std::make_shared<CPng>();
  // A null loader and a second registration of the same loader are both refused.
  EXPECT_TRUE(loaders.AddLoader(nullptr));
  EXPECT_FALSE(loaders.AddLoader(png));
  EXPECT_TRUE(loaders.AddLoader(png));
  CSurface s;
  EXPECT_TRUE(loaders.LoadFile(&s, "x"));  // no file source: nothing can be found
}

TEST(GraphicLoaders, RealFilesFromAFolder) {
  test::CTempDir dir;
  CSurface red;
  red.Init(4, 3, ISurface::PIXEL_X8R8G8B8, 0);
  red.Fill(static_cast<int>(0xFFFF0000));
  std::string png;
  ASSERT_FALSE(CPng().Save(&red, png, -1));
  test::WriteFileBytes(dir / "title.png", png);
  test::WriteFileBytes(dir / "sub" / "photo.jpg", png);  // PNG data behind a JPEG name
  auto loaders =
      std::make_shared<CGraphicLoaders>(std::make_shared<test::CFolderImageSource>(dir.Path()));
  loaders->AddLoader(std::make_shared<CPng>());
  loaders->AddLoader(std::make_shared<CJpg>());
  CSurface s;
  // "title" has no extension and is found as title.png.
  ASSERT_FALSE(loaders->LoadFile(&s, "title"));
  EXPECT_EQ(test::CompareImages(s, red, "loaders-title"), "");
  ASSERT_FALSE(loaders->LoadFile(&s, "sub/photo.jpg"));
  EXPECT_EQ(test::CompareImages(s, red, "loaders-photo"), "");
}

// ---- the surface manager ------------------------------------------------------------------------

class CCountingFactory : public ISurfaceFactory {
 public:
  std::shared_ptr<ISurface> Create() override {
    ++created;
    return std::make_shared<CSurface>();
  }
  int created = 0;
};

struct CManagerFixture : CLoaderFixture {
  std::shared_ptr<CCountingFactory> factory = std::make_shared<CCountingFactory>();
  // The base class and factory are built before manager, which uses both.
  explicit CManagerFixture(int64_t limit) : manager(factory, loaders, limit) {
    // At one byte per pixel the sizes are a 100, b 200, c 300 and d 25 bytes.
    files->files = {
        {"a.png", "P10x10"}, {"b.png", "P10x20"}, {"c.png", "P10x30"}, {"d.png", "P5x5"}};
  }
  CSurfaceManager manager;
};

std::vector<std::string> Names(const CSurfaceManager::SurfaceMap& map) {
  std::vector<std::string> names;
  for (const auto& [name, surface] : map) names.push_back(name);
  return names;
}

TEST(SurfaceManager, SharesByNameAndCachesAfterTheLastRelease) {
  CManagerFixture f(1000);
  auto first = f.manager.GetSurface("a.png");
  auto second = f.manager.GetSurface("a.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(f.factory->created, 1);
  // Two gets of one name give one surface with a use count of 2.
  EXPECT_EQ(f.manager.GetUseCount(first.get()), 2);
  EXPECT_EQ(f.manager.GetTotalBytes(), 100);
  f.manager.ReleaseSurface(first.get());
  EXPECT_EQ(Names(f.manager.GetActiveSurfaces()), std::vector<std::string>{"a.png"});
  f.manager.ReleaseSurface(first.get());
  EXPECT_TRUE(f.manager.GetActiveSurfaces().empty());
  EXPECT_EQ(Names(f.manager.GetCachedSurfaces()), std::vector<std::string>{"a.png"});
  // Cached surfaces still count toward the total.
  EXPECT_EQ(f.manager.GetTotalBytes(), 100);
  f.manager.ReleaseSurface(first.get());  // no longer active: ignored

  auto revived = f.manager.GetSurface("a.png");  // from the cache, not decoded again
  EXPECT_EQ(revived, first);
  EXPECT_EQ(f.factory->created, 1);
  EXPECT_TRUE(f.manager.GetCachedSurfaces().empty());
  EXPECT_EQ(f.manager.GetUseCount(revived.get()), 1);

  EXPECT_EQ(f.manager.GetSurface("missing.png"), nullptr);
  EXPECT_EQ(f.manager.GetTotalBytes(), 100);
}

TEST(SurfaceManager, OverTheLimitReleasedSurfacesAreDropped) {
  CManagerFixture f(250);
  auto a = f.manager.GetSurface("a.png");  // 100
  auto b = f.manager.GetSurface("b.png");  // 200: total 300 > 250
  // Released while the total is 300, over the 250 limit, b is dropped and its 200 bytes leave the
  // total.
  f.manager.ReleaseSurface(b.get());
  EXPECT_TRUE(f.manager.GetCachedSurfaces().empty());
  EXPECT_EQ(f.manager.GetTotalBytes(), 100);
  f.manager.ReleaseSurface(a.get());  // total 100 <= 250: cached
  EXPECT_EQ(Names(f.manager.GetCachedSurfaces()), std::vector<std::string>{"a.png"});
  EXPECT_EQ(b->GetWidth(), 10);  // a dropped surface stays valid for its holders
}

TEST(SurfaceManager, OldestReleasedIsEvictedFirstAndOnlyForANewDecode) {
  CManagerFixture f(300);
  auto b = f.manager.GetSurface("b.png");  // 200
  auto a = f.manager.GetSurface("a.png");  // 100
  f.manager.ReleaseSurface(b.get());       // cached first
  f.manager.ReleaseSurface(a.get());
  // Getting c evicts nothing, even though the total passes 300.
  auto c = f.manager.GetSurface("c.png");  // 300 more: total 600
  EXPECT_EQ(f.manager.GetTotalBytes(), 600);
  EXPECT_EQ(f.manager.GetCachedSurfaces().size(), 2u);  // nothing evicted yet
  // The new decode trims b (200) and then a (100): 600 - 300 + 25 = 325.
  auto d = f.manager.GetSurface("d.png");               // trims first: b (oldest), then a
  EXPECT_TRUE(f.manager.GetCachedSurfaces().empty());
  EXPECT_EQ(f.manager.GetTotalBytes(), 325);

  f.manager.ReleaseSurface(d.get());  // 325 > 300: dropped
  // d's 25 bytes leave the total.
  EXPECT_EQ(f.manager.GetTotalBytes(), 300);
  f.manager.ReleaseSurface(c.get());  // 300: kept
  EXPECT_EQ(Names(f.manager.GetCachedSurfaces()), std::vector<std::string>{"c.png"});
}

TEST(SurfaceManager, LimitZeroCachesNothing) {
  CManagerFixture f(0);
  auto a = f.manager.GetSurface("a.png");
  f.manager.ReleaseSurface(a.get());
  EXPECT_TRUE(f.manager.GetCachedSurfaces().empty());
  EXPECT_EQ(f.manager.GetTotalBytes(), 0);
  EXPECT_NE(f.manager.GetSurface("a.png"), a);  // decoded again
}

TEST(SurfaceManager, PurgeAndClearKeepTheTotal) {
  CManagerFixture f(10000);
  // Each surface is released as soon as it is obtained, so a, b and c are cached: 100 + 200 + 300
  // + 25 = 625 with d.
  for (const char* name : {"a.png", "b.png", "c.png"})
    f.manager.ReleaseSurface(f.manager.GetSurface(name).get());
  auto d = f.manager.GetSurface("d.png");
  EXPECT_EQ(f.manager.GetTotalBytes(), 625);
  f.manager.PurgeCached("b.png");
  f.manager.PurgeCached("d.png");  // active, not cached: untouched
  EXPECT_EQ(Names(f.manager.GetCachedSurfaces()), (std::vector<std::string>{"a.png", "c.png"}));
  // Purging b removes its 200 bytes.
  EXPECT_EQ(f.manager.GetTotalBytes(), 425);
  f.manager.ClearCache();
  EXPECT_TRUE(f.manager.GetCachedSurfaces().empty());
  // Only the active d's 25 bytes remain.
  EXPECT_EQ(f.manager.GetTotalBytes(), 25);
  // The cache order stayed consistent: releasing and trimming still work.
  f.manager.ReleaseSurface(d.get());
  f.manager.TrimCache();
  EXPECT_EQ(Names(f.manager.GetCachedSurfaces()), std::vector<std::string>{"d.png"});
}

TEST(SurfaceManager, ReportLinesNameTheSurfacesAndTheirMegabytes) {
  CManagerFixture f(1 << 30);
  f.files->files["big.png"] = "P1024x1024";
  auto big = f.manager.GetSurface("big.png");
  auto a = f.manager.GetSurface("a.png");
  f.manager.ReleaseSurface(f.manager.GetSurface("b.png").get());
  std::vector<std::string> lines;
  CLog& log = CLog::Instance();
  // The global log is redirected to an observer so the lines can be captured. Reset afterwards
  // restores it for other tests.
  log.SetMode(1);
  log.SetLevel(3);
  log.SetConsole(nullptr);
  log.SetObserver([&](const std::string& line) { lines.push_back(line); });
  f.manager.LogReport();
  log.Reset();
  ASSERT_EQ(lines.size(), 2u);
  // Megabytes are bytes divided by 1048576, printed to six places: 1048576 + 100 bytes gives
  // 1.000095MB and 200 bytes gives 0.000191MB. Each name is followed by a comma and a space.
  EXPECT_EQ(lines[0], "Active(1.000095MB): a.png, big.png, ");
  EXPECT_EQ(lines[1], "Cache (0.000191MB): b.png, ");
}

}  // namespace
}  // namespace sorbeth
