// The shell's own steps of a message-channel round trip, timed on their own: reading the
// request a page posts with a payload of 1 MiB of bytes (the JSON text the page scripts send,
// the bytes as an array of numbers), and building the script that hands the same bytes back.
// Also the scripts of everyday size that the shell writes as JavaScript expressions: the reply
// with a 4 KiB object kept as the page's text, and an event that delivers the same object.
// Prints one line of JSON: the median of each step over the rounds, in milliseconds (the
// everyday scripts in microseconds each, over a batch).
//
//   vantorel-bench-bridge-steps [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "bridge/command_request.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/reply.hpp"
#include "bridge/vocabulary.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kPayloadBytes = std::size_t{1} << 20;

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

double milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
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
    auto request = vantorel::parse_channel_message(text, "vantorel://localhost/bench.html");
    parse.push_back(milliseconds(Clock::now() - start));
    if (!request) {
      std::fprintf(stderr, "the message was not read: %s\n", request.error().message.c_str());
      return 1;
    }
    // The value is let go after the reply has gone, as the shell does: apart from the step.
    const auto outcome = vantorel::command_success(std::move(request->body));
    start = Clock::now();
    const std::string script = vantorel::channel_reply_script(request->callback, outcome);
    reply.push_back(milliseconds(Clock::now() - start));
    script_bytes = script.size();

    start = Clock::now();
    for (int n = 0; n < kBatch; ++n)
      written += vantorel::channel_reply_script(7, everyday).size();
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
