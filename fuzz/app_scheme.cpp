// The app scheme's answer to a request (answer_app_request): the URI's path, percent-decoded as
// UTF-8, looked up with its fallbacks (get_asset) in a small store. The input is the request URI.
//
// Every request is answered from two stores, the same files with and without the built-in page
// "/index.html". Properties:
// - the full store answers every request with 200 and one of its readable files, never a file
//   that does not decode, and with the origin header first;
// - the store without the index page answers 200 exactly as the full store does, or 500 where
//   the full store fell back to its index page;
// - the method, the headers and the body change nothing;
// - percent-decoding never lengthens a text, and UTF-8 decoding with replacement is idempotent.
#include <algorithm>
#include <string>
#include <vector>

#include "content/app_scheme.hpp"
#include "content/text_decoding.hpp"
#include "fuzz_input.hpp"
#include "tests/unit/asset_fixture.hpp"

namespace {

using namespace vantorel;
using fuzz::require;
using testing::AssetFixture;

const std::string kIndexPage = "<!DOCTYPE html><html><body>index</body></html>";
const std::string kOrigin = "vantorel://localhost";

// The files, and what a readable one is served as: pages as UTF-8 text, the rest as stored.
std::vector<AssetFixture::File> files(bool with_index) {
  std::vector<AssetFixture::File> out = {
      {"/about.html", "<html><body>about</body></html>"},
      {"/docs/index.html", "<html><body>docs</body></html>"},
      {"/docs/guide.html", "<p>guide \xFF\xFE</p>"},
      {"/app.js", "console.log('app');"},
      {"/logo.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
      {"/caf\xC3\xA9.txt", "caf\xC3\xA9"},
      {"/100%.txt", "a hundred"},
      {"/a b/c.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"/broken.css", "not Brotli", AssetFixture::Encoding::Raw},
  };
  if (with_index)
    out.push_back({"/index.html", kIndexPage});
  return out;
}

std::vector<std::string> served_bodies() {
  std::vector<std::string> bodies;
  for (const auto& file : files(true)) {
    if (file.encoding == AssetFixture::Encoding::Raw)
      continue;
    bodies.push_back(file.key.ends_with(".html") ? utf8_lossy(file.content) : file.content);
  }
  return bodies;
}

bool same(const desktop::SchemeResponse& a, const desktop::SchemeResponse& b) {
  return a.status == b.status && a.headers == b.headers && a.body == b.body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const AssetFixture full(files(true));
  static const AssetFixture without_index(files(false));
  static const std::vector<std::string> bodies = served_bodies();

  const std::string_view text = fuzz::as_text(data, size);
  const std::string decoded = percent_decode(text);
  require(decoded.size() <= text.size(), "percent-decoding never lengthens a text");
  const std::string lossy = utf8_lossy(decoded);
  require(utf8_lossy(lossy) == lossy, "UTF-8 decoding with replacement is idempotent");

  const desktop::SchemeRequest request{"GET", std::string(text), {}, {}};
  const desktop::SchemeResponse answer = answer_app_request(full.store(), kOrigin, request);
  require(answer.status == 200, "a store with an index page answers every path");
  require(!answer.headers.empty() &&
              answer.headers.front() ==
                  std::pair<std::string, std::string>("Access-Control-Allow-Origin", kOrigin),
          "the origin header comes first");
  require(std::find(bodies.begin(), bodies.end(), answer.body) != bodies.end(),
          "the answer is one of the readable files");

  const desktop::SchemeRequest posted{"POST", request.uri, {{"Content-Type", "text/plain"}}, "x"};
  require(same(answer_app_request(full.store(), kOrigin, posted), answer),
          "only the URI changes the answer");

  const desktop::SchemeResponse bare = answer_app_request(without_index.store(), kOrigin, request);
  if (bare.status == 200) {
    require(same(bare, answer), "without the index page a file found is the same file");
  } else {
    require(bare.status == 500, "a missing file without the index page is a server error");
    require(bare.body.starts_with("asset not found: "), "the error names the missing asset");
    require(answer.body == kIndexPage, "only the index page goes missing");
  }
  return 0;
}
