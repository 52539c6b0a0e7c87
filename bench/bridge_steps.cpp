// The shell's own steps on the post, timed on their own.
//
//   vantorel-bench-bridge-steps [rounds]
//       A round trip: reading the request a page posts with a payload of 1 MiB of bytes (the JSON
//       text the page scripts send, the bytes as an array of numbers), and building the script
//       that hands the same bytes back; and the scripts of everyday size that the shell writes as
//       JavaScript expressions: the reply with a 4 KiB object kept as the page's text, and an event
//       that delivers the same object. Prints one line of JSON: the median of each step over the
//       rounds (15 by default), in milliseconds (the everyday scripts in microseconds each, over a
//       batch).
//
//   vantorel-bench-bridge-steps remote [rounds]
//       A remote page's message of just under 64 MiB, in three shapes (22 million empty objects
//       as its payload, or in a member of their own; a payload of one string with an escape
//       every 64 bytes), with the right invoke key and a
//       command the table does not grant it: the shell's steps (the desktop's look at the
//       engine's message, reading the envelope, judging, writing the refusal's script) beside
//       the yardstick of reading the whole message and then judging and refusing it, in the same
//       run. Prints one line of JSON: for each shape and way, the median time over the rounds (3
//       by default) in milliseconds and the most memory the way held at once beyond the message
//       itself, in bytes.
#include <glib.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/line_budget.hpp"
#include "bridge/command_request.hpp"
#include "bridge/judge.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/permission_table.hpp"
#include "bridge/post_envelope.hpp"
#include "bridge/reply.hpp"
#include "bridge/vocabulary.hpp"

// The guidelines' mark of a pointer that owns what it points to, which the checks read.
namespace gsl {
template <class T>
using owner = T;
}  // namespace gsl

// Every allocation of the program is counted, so that a step's peak is what it held at once.
namespace {
std::size_t held = 0;
std::size_t peak = 0;

gsl::owner<void*> counted_allocation(std::size_t size) {
  gsl::owner<void*> memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr)
    throw std::bad_alloc();
  held += malloc_usable_size(memory);
  peak = std::max(peak, held);
  return memory;
}
void counted_free(gsl::owner<void*> memory) noexcept {
  if (memory != nullptr)
    held -= malloc_usable_size(memory);
  std::free(memory);
}
}  // namespace

gsl::owner<void*> operator new(std::size_t size) {
  return counted_allocation(size);
}
gsl::owner<void*> operator new[](std::size_t size) {
  return counted_allocation(size);
}
gsl::owner<void*> operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_allocation(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
gsl::owner<void*> operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(gsl::owner<void*> memory) noexcept {
  counted_free(memory);
}
void operator delete[](gsl::owner<void*> memory) noexcept {
  counted_free(memory);
}
void operator delete(gsl::owner<void*> memory, std::size_t) noexcept {
  counted_free(memory);
}
void operator delete[](gsl::owner<void*> memory, std::size_t) noexcept {
  counted_free(memory);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kPayloadBytes = std::size_t{1} << 20;
constexpr const char* kRemotePage = "https://panel.vantorel.com/login";
constexpr const char* kKey = "benchmark-invoke-key";

// The bytes the benchmark's pages send, as the page scripts post them.
std::string posted_message() {
  std::string text = R"({"cmd":"plugin:bench|echo","callback":1,"error":2,)"
                     R"("options":{"customProtocolIpcBlocked":true},"payload":[)";
  for (std::size_t i = 0; i < kPayloadBytes; ++i) {
    if (i != 0)
      text += ',';
    text += std::to_string((i * 31 + 7) & 0xff);
  }
  text += R"(],")" + std::string(vantorel::vocabulary::kInvokeKeyMember) + R"(":"key"})";
  return text;
}

// An object of about 4 KiB such as a command answers with: records with snake_case names,
// words, numbers and a nested list.
std::string everyday_object() {
  std::string text = "{";
  for (int i = 0; text.size() < 4096; ++i) {
    if (i != 0)
      text += ',';
    text += R"("item_)" + std::to_string(i) + R"(":{"display_name":"Panel entry )" +
            std::to_string(i) + R"(","enabled":true,"weight":)" + std::to_string(i * 7) +
            R"(,"tags":["alpha","beta_gamma"]})";
  }
  return text + "}";
}

constexpr int kBatch = 200;

// A remote page's message with a value of just under 64 MiB in the member `name`, the key last,
// as the page scripts put it.
std::string remote_message(const std::string& name, const std::string& value) {
  return R"({"cmd":"plugin:window|title","callback":1,"error":2,"options":{},")" + name + R"(":)" +
         value + R"(,")" + std::string(vantorel::vocabulary::kInvokeKeyMember) + R"(":")" + kKey +
         R"("})";
}

constexpr std::size_t kRemotePayloadBytes = 66'000'000;

std::string empty_objects() {
  std::string payload = "[";
  payload.reserve(kRemotePayloadBytes + 2);
  while (payload.size() + 3 < kRemotePayloadBytes)
    payload += "{},";
  payload += "{}]";
  return payload;
}

std::string escaped_string() {
  std::string payload = "\"";
  payload.reserve(kRemotePayloadBytes + 2);
  const std::string run = std::string(62, 'a') + "\\n";
  while (payload.size() + run.size() < kRemotePayloadBytes)
    payload += run;
  payload += '"';
  return payload;
}

double milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int round_trip(int rounds) {
  const std::string text = posted_message();
  std::vector<double> parse;
  std::vector<double> reply;
  std::vector<double> small_reply;
  std::vector<double> event;
  std::size_t script_bytes = 0;
  const vantorel::CommandOutcome everyday =
      vantorel::command_success(vantorel::JsonText{everyday_object()});
  const std::string& everyday_text = std::get<vantorel::JsonText>(everyday.value).text;
  std::size_t written = 0;  // keeps the scripts from being optimised away
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    auto request = vantorel::parse_posted_message(text, "vantorel://localhost/bench.html");
    parse.push_back(milliseconds(Clock::now() - start));
    if (!request) {
      std::fprintf(stderr, "the message was not read: %s\n", request.error().message.c_str());
      return 1;
    }
    // The value is let go after the reply has gone, as the shell does: apart from the step.
    const auto outcome = vantorel::command_success(std::move(request->body));
    start = Clock::now();
    const std::string script = vantorel::post_reply_script(request->callback, outcome);
    reply.push_back(milliseconds(Clock::now() - start));
    script_bytes = script.size();

    start = Clock::now();
    for (int n = 0; n < kBatch; ++n)
      written += vantorel::post_reply_script(7, everyday).size();
    small_reply.push_back(milliseconds(Clock::now() - start) * 1000 / kBatch);
    start = Clock::now();
    for (int n = 0; n < kBatch; ++n)
      written += vantorel::event_delivery_script("panel:changed", everyday_text, {1, 2}).size();
    event.push_back(milliseconds(Clock::now() - start) * 1000 / kBatch);
  }
  std::printf(R"({"message_bytes":%zu,"parse":%.3f,"reply":%.3f,"script_bytes":%zu,)"
              R"("object_bytes":%zu,"small_reply_us":%.2f,"event_us":%.2f,"written":%zu})"
              "\n",
              text.size(), median(parse), median(reply), script_bytes, everyday_text.size(),
              median(small_reply), median(event), written);
  return 0;
}

// A step's time and the most it held at once beyond what was held when it began.
struct Measured {
  std::vector<double> times;
  std::size_t peak = 0;
};

template <class Step>
bool measure(Measured& measured, Step step) {
  const std::size_t before = held;
  peak = held;
  const auto start = Clock::now();
  const bool refused = step();
  measured.times.push_back(milliseconds(Clock::now() - start));
  measured.peak = std::max(measured.peak, peak - before);
  return refused;
}

bool is_refusal(const std::string& script) {
  return script.find("not allowed by ACL") != std::string::npos;
}

int remote(int rounds) {
  std::ostream nowhere(nullptr);
  vantorel::CommandJudge judge(
      kKey, vantorel::Permissions(vantorel::app_permission_table()), vantorel::OriginRules{},
      nowhere, std::make_shared<vantorel::LineBudget>(vantorel::kPageLinesPerSecond));
  const vantorel::Sender sender{"main", "main"};
  struct Shape {
    const char* name;
    std::string text;
  };
  // The objects in the payload are checked by the reader of the whole message and kept as their
  // text; in a member of their own, it builds them. A string with an escape sends the whole
  // message through the general reader.
  Shape shapes[] = {{"objects_in_payload", remote_message("payload", empty_objects())},
                    {"objects_beside_payload", remote_message("payload",
                                                              "null,"
                                                              R"("j":)" +
                                                                  empty_objects())},
                    {"escaped_string", remote_message("payload", escaped_string())}};
  std::string line = "{";
  for (Shape& shape : shapes) {
    // The engine's message as the web process sends it (the text as bytes), taken apart as the
    // GTK desktop does; the message is made untrusted, as one GLib did not make itself.
    GVariant* made = g_variant_ref_sink(g_variant_new(
        "(st@ay)", kRemotePage, static_cast<guint64>(1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, shape.text.data(), shape.text.size(), 1)));
    GBytes* bytes = g_variant_get_data_as_bytes(made);
    shape.text = {};
    Measured look;
    Measured envelope;
    Measured whole;
    for (int i = 0; i < rounds; ++i) {
      GVariant* message =
          g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("(stay)"), bytes, FALSE));
      std::string_view view;
      measure(look, [&] {
        GVariant* child = g_variant_get_child_value(message, 2);
        gsize length = 0;
        const auto* text = static_cast<const char*>(g_variant_get_fixed_array(child, &length, 1));
        view = std::string_view(text, length);
        g_variant_unref(child);  // the message keeps its bytes
        return true;
      });
      const bool by_envelope = measure(envelope, [&] {
        auto read = vantorel::read_post_envelope(view);
        if (!read)
          return false;
        auto request = vantorel::envelope_request(std::move(*read), kRemotePage);
        auto verdict = judge.judge(sender, request);
        const auto* refused = std::get_if<vantorel::Refused>(&verdict);
        return refused != nullptr &&
               is_refusal(vantorel::post_reply_script(request.error, refused->answer));
      });
      const bool by_whole = measure(whole, [&] {
        auto read = vantorel::parse_posted_message(view, kRemotePage);
        if (!read)
          return false;
        auto verdict = judge.judge(sender, *read);
        const auto* refused = std::get_if<vantorel::Refused>(&verdict);
        return refused != nullptr &&
               is_refusal(vantorel::post_reply_script(read->error, refused->answer));
      });
      g_variant_unref(message);
      if (!by_envelope || !by_whole) {
        std::fprintf(stderr, "the %s message was not refused\n", shape.name);
        return 1;
      }
    }
    const gsize message_bytes = g_bytes_get_size(bytes);
    g_bytes_unref(bytes);
    g_variant_unref(made);
    char part[512];
    std::snprintf(part, sizeof part,
                  R"(%s"%s":{"message_bytes":%zu,"look_ms":%.3f,"envelope_ms":%.3f,)"
                  R"("envelope_peak_bytes":%zu,"whole_ms":%.3f,"whole_peak_bytes":%zu})",
                  line.size() > 1 ? "," : "", shape.name, static_cast<std::size_t>(message_bytes),
                  median(look.times), median(envelope.times), envelope.peak, median(whole.times),
                  whole.peak);
    line += part;
  }
  std::printf("%s}\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool remote_message = argc > 1 && std::string_view(argv[1]) == "remote";
  const int at = remote_message ? 2 : 1;
  const int rounds = argc > at ? std::max(1, std::atoi(argv[at])) : (remote_message ? 3 : 15);
  return remote_message ? remote(rounds) : round_trip(rounds);
}
