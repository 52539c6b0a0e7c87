// The asset store's decoding and lookup, and the name resolution with its fallbacks.
#include "content/asset_store.hpp"

#include <gtest/gtest.h>

#include <string>

#include "content/asset_lookup.hpp"
#include "tests/unit/asset_fixture.hpp"
#include "tests/unit/log_capture.hpp"

namespace vantorel {
namespace {

using testing::AssetFixture;
using testing::LogCapture;

// The store holds only references into the fixture, so the fixture must outlive it. A key matches
// as a whole or not at all, and an entry that does not decode reads the same as one that is
// absent.
TEST(AssetStore, GetsByExactKeyAndDecodesEveryTime) {
  // Large enough, and incompressible enough, that the decoder has to grow its buffer.
  std::string big;
  // Unsigned arithmetic wraps at 32 bits, so the bytes are the same on every run, and the loop
  // ends at exactly 300,000 of them.
  for (std::uint32_t x = 1; big.size() < 300'000; x = x * 1103515245u + 12345u) {
    // The top byte is taken because the low bits of such a generator repeat after short periods,
    // which Brotli would squeeze.
    big.push_back(static_cast<char>(x >> 24));
  }
  // A valid stream to spoil below, once by bytes after its end and once by the loss of its last
  // byte.
  const std::string compressed = testing::brotli_compress("b");
  // "/empty.txt" and "/no-bytes" differ: an empty file still compresses to a stream of at least
  // one byte, while zero stored bytes are no stream at all.
  AssetFixture files({
      {"/a.txt", "a"},
      {"/b/c.txt", "c"},
      {"/big.bin", big},
      {"/empty.txt", ""},
      {"/garbage", "not brotli at all", AssetFixture::Encoding::Raw},
      {"/no-bytes", "", AssetFixture::Encoding::Raw},
      {"/trailing", compressed + "extra", AssetFixture::Encoding::Raw},
      {"/truncated", compressed.substr(0, compressed.size() - 1), AssetFixture::Encoding::Raw},
  });
  const AssetStore store = files.store();

  EXPECT_EQ(store.get("/a.txt"), "a");
  EXPECT_EQ(store.get("/a.txt"), "a");  // nothing is consumed or cached by a read
  EXPECT_EQ(store.get("/b/c.txt"), "c");
  EXPECT_EQ(store.get("/big.bin"), big);
  EXPECT_EQ(store.get("/empty.txt"), "");
  // Near misses of stored keys: no leading slash, a prefix, another case, a trailing slash, a
  // directory, the empty key, and one that sorts after the last entry.
  for (const char* absent : {"a.txt", "/a", "/A.txt", "/a.txt/", "/b", "", "/zzz"}) {
    EXPECT_EQ(store.get(absent), std::nullopt) << absent;
  }
  for (const char* broken : {"/garbage", "/no-bytes", "/trailing", "/truncated"}) {
    EXPECT_EQ(store.get(broken), std::nullopt) << broken;
  }
  EXPECT_EQ(AssetStore({}).get("/index.html"), std::nullopt);
  EXPECT_TRUE(store.policy_hashes("/index.html").empty());
}

TEST(AssetLookup, RecordsEachFallbackAndTheFinalError) {
  AssetFixture files({{"/index.html", "<html> page"}, {"/guide.html", "<p>guide</p>"}});
  const AssetStore store = files.store();

  struct Case {
    std::string path;
    std::vector<std::string> debug;
  };
  const Case cases[] = {
      {"/index.html", {}},
      {"", {}},
      {"/guide", {"Asset `guide` not found; fallback to guide.html"}},
      {"/missing/",
       {"Asset `missing` not found; fallback to missing.html",
        "Asset `missing` not found; fallback to missing/index.html",
        "Asset `missing` not found; fallback to index.html"}},
      // An invalid UTF-8 escape reaches the records as a replacement character.
      {"/%FFx%zz",
       {"Asset `\xEF\xBF\xBDx%zz` not found; fallback to \xEF\xBF\xBDx%zz.html",
        "Asset `\xEF\xBF\xBDx%zz` not found; fallback to \xEF\xBF\xBDx%zz/index.html",
        "Asset `\xEF\xBF\xBDx%zz` not found; fallback to index.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LogCapture log;
    const Result<Asset> asset = get_asset(store, c.path);
    ASSERT_TRUE(asset.ok());
    EXPECT_EQ(log.messages(log::Level::Debug), c.debug);
    EXPECT_TRUE(log.messages(log::Level::Error).empty());
    EXPECT_EQ(asset->mime_type, "text/html");
    EXPECT_EQ(asset->csp, std::nullopt);
  }

  // With no index page to end on, the same three fallbacks are recorded and then one error, whose
  // text carries the decoded name: "%20" has become a space.
  AssetFixture empty({});
  LogCapture log;
  const Result<Asset> missing = get_asset(empty.store(), "/a%20b/");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "asset not found: a b");
  EXPECT_EQ(log.messages(log::Level::Debug).size(), 3u);
  EXPECT_EQ(log.messages(log::Level::Error), std::vector<std::string>{"asset not found: a b"});
}

TEST(AssetLookup, ReadsHtmlAsUtf8AndLeavesOtherBytesAlone) {
  // A Latin-1 "é" among valid UTF-8.
  const std::string invalid = "<p>caf\xE9 \xF0\x9F\x98\x80</p>";
  AssetFixture files(
      {{"/index.html", "<p>index</p>"}, {"/latin.html", invalid}, {"/latin.bin", "caf\xE9"}});
  const AssetStore store = files.store();

  // The lone byte E9 is replaced by the three bytes of U+FFFD, and the valid four-byte character
  // after it passes unchanged.
  const Result<Asset> page = get_asset(store, "/latin.html");
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->bytes, "<p>caf\xEF\xBF\xBD \xF0\x9F\x98\x80</p>");

  // Reached through the ".html" fallback, the key decides that the bytes are a page.
  EXPECT_EQ(get_asset(store, "/latin")->bytes, page->bytes);

  const Result<Asset> binary = get_asset(store, "/latin.bin");
  ASSERT_TRUE(binary.ok());
  EXPECT_EQ(binary->bytes, "caf\xE9");
  EXPECT_EQ(binary->mime_type, "application/octet-stream");
}

}  // namespace
}  // namespace vantorel
