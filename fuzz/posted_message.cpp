// Reading a message posted on the post (parse_posted_message), and reading and judging
// its envelope alone (read_post_envelope), as the shell does for a page that is not its own.
// The input is the message's text.
//
// Properties: a message that reads, written again from what was read, reads the same; what reads
// never nests deeper than the limit (so copying or writing it cannot run out of stack); the fast
// JSON reader reads a text only when the general reader does, and to the same value. A message
// that reads has its envelope read to the same members. Reading the envelope allocates nothing
// but the members it returns or its failure's text, and judging it for a remote page allocates
// in proportion to those members only: the payload is never built, whatever its size. Such a
// page is admitted for the channel fetch command alone. The scan that skips the payload counts
// its nesting as the check of the whole text does.
#include <sanitizer/allocator_interface.h>

#include <memory>
#include <ostream>
#include <string>
#include <variant>

#include "base/json_depth.hpp"
#include "base/line_budget.hpp"
#include "bridge/command_request.hpp"
#include "bridge/json_reader.hpp"
#include "bridge/judge.hpp"
#include "bridge/post_envelope.hpp"
#include "bridge/vocabulary.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace vantorel;
using fuzz::require;
using nlohmann::json;

constexpr const char* kPageUrl = "https://panel.vantorel.com/login";

// The message as the page's request sender would post it for this request.
std::string write_message(CommandRequest& request) {
  json headers = json::object();
  for (const auto& [name, value] : request.headers)
    headers[name] = value;
  return json{
      {"cmd", request.identifier},
      {"callback", request.callback},
      {"error", request.error},
      {"payload", *read_json(request.body)},
      {"options", {{"headers", headers}}},
      {std::string(vocabulary::kInvokeKeyMember), request.invoke_key},
  }
      .dump();
}

// The bytes allocated while a Counted is alive, counted by the sanitizer's allocation hook.
std::size_t allocated = 0;
bool counting = false;

struct Counted {
  Counted() {
    allocated = 0;
    counting = true;
  }
  ~Counted() { counting = false; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

void count_allocation(const volatile void*, std::size_t size) {
  if (counting)
    allocated += size;
}
void ignore_free(const volatile void*) {}

// What a failure's text and the judge's own bookkeeping may allocate, whatever the message: a
// few texts of a line or two.
constexpr std::size_t kFixedAllowance = 4096;
// The key the fuzzer's judge holds, so that inputs can carry the right one (the dictionary has
// it).
constexpr const char* kInvokeKey = "fuzz-invoke-key-0000";

// A remote page's message as the shell takes it: its envelope read and judged, nothing else.
void check_envelope(std::string_view text, const Result<CommandRequest>& whole) {
  static std::ostream nowhere(nullptr);  // the wrong key's line is written to no stream
  static CommandJudge judge(kInvokeKey, Permissions(app_permission_table()), OriginRules{}, nowhere,
                            std::make_shared<LineBudget>(kPageLinesPerSecond));
  std::size_t envelope_bytes = 0;
  std::size_t judged_bytes = 0;
  std::size_t members = 0;
  bool admitted = false;
  bool read = false;
  {
    Counted counted;
    auto envelope = read_post_envelope(text);
    envelope_bytes = allocated;
    if (envelope) {
      read = true;
      members = envelope->identifier.size() + envelope->invoke_key.size();
      if (whole) {
        require(envelope->identifier == whole->identifier &&
                    envelope->callback == whole->callback && envelope->error == whole->error &&
                    envelope->invoke_key == whole->invoke_key,
                "the envelope reads to the members the whole message reads to");
      }
      const Verdict verdict =
          judge.judge(Sender{"main", "main"}, envelope_request(std::move(*envelope), kPageUrl));
      admitted = std::holds_alternative<Admitted>(verdict);
      judged_bytes = allocated;
    } else {
      require(!envelope.error().message.empty(), "an envelope that does not read says why");
      if (envelope.error().message.starts_with("JSON nests deeper"))
        require(json_nests_deeper_than(text, kMaxJsonDepth), "the scan counts the nesting right");
    }
  }
  require(!read || !json_nests_deeper_than(text, kMaxJsonDepth),
          "an envelope is read only from a text that nests no deeper than the limit");
  require(read || !whole.ok(), "a message that reads has an envelope that reads");
  // Each member is held at most a few times over: decoded, in the request, in the refusal's text.
  require(envelope_bytes <= kFixedAllowance + 2 * members,
          "reading the envelope allocates only for its members");
  require(judged_bytes <= kFixedAllowance + 8 * members,
          "judging a remote page's envelope allocates only for its members");
  if (admitted) {
    auto again = read_post_envelope(text);
    require(again->identifier == vocabulary::kChannelFetchCommand,
            "a remote page is admitted for the channel fetch command alone");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_free);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto fast = read_json_fast(fuzz::as_text(data, size), kMaxJsonDepth)) {
    const json general = json::parse(fuzz::as_text(data, size), nullptr, false);
    require(!general.is_discarded(), "the fast reader reads only what the general reader reads");
    require(fast->dump() == general.dump(), "the fast reader reads to the same value");
  }
  Result<CommandRequest> parsed = parse_posted_message(fuzz::as_text(data, size), kPageUrl);
  check_envelope(fuzz::as_text(data, size), parsed);
  if (!parsed) {
    require(!parsed.error().message.empty(), "a refused message says why");
    return 0;
  }
  require(parsed->page_url == kPageUrl, "the page URL is the frame's");
  const json* payload = read_json(parsed->body);
  require(payload != nullptr, "a posted message carries JSON");
  require(fuzz::json_depth(*payload) < kMaxJsonDepth,
          "a payload that reads nests less deep than the limit, its message around it");

  Result<CommandRequest> again = parse_posted_message(write_message(*parsed), kPageUrl);
  require(again.ok(), "a message written from a read one reads");
  require(again->identifier == parsed->identifier, "the identifier survives a round trip");
  require(again->callback == parsed->callback && again->error == parsed->error,
          "the callback and error ids survive a round trip");
  require(*read_json(again->body) == *payload, "the payload survives a round trip");
  require(again->headers == parsed->headers, "the headers survive a round trip");
  require(again->invoke_key == parsed->invoke_key, "the invoke key survives a round trip");
  return 0;
}
