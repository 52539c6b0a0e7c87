/*
 * Checks how sign-in attempts are counted, how they explain a failed load, and what the prompts
 * say. SignInBook is the stateful half: asks and outcomes are recorded in it first, and
 * failure_kind() then reads them for one server together with the way the load ended. The wording,
 * label, date and certificate functions are tested by their results alone, with the time passed in
 * as an argument.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "desktop/sign_in_book.hpp"
#include "desktop/sign_in_words.hpp"

namespace vantorel::desktop {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const SignInPeer kProxy{"proxy.corp", 3128};
const SignInPeer kServer{"panel.corp", 443};

TEST(SignInBook, AsksForALoginThreeTimesInARowThenGivesUp) {
  SignInBook book;
  // The engine asks again after every refused login, without end: the book ends it.
  EXPECT_EQ(book.ask_proxy_login(kProxy, false), 3);
  // The flag says that the login before was refused. It takes one from the tries left, 3, 2, 1, 0,
  // and the count stays at 0 rather than going below it.
  EXPECT_EQ(book.ask_proxy_login(kProxy, true), 2);
  EXPECT_EQ(book.ask_proxy_login(kProxy, true), 1);
  EXPECT_EQ(book.ask_proxy_login(kProxy, true), 0);
  EXPECT_EQ(book.ask_proxy_login(kProxy, true), 0);
  // A first ask (the login was accepted, or the user tried again) counts from the start.
  EXPECT_EQ(book.ask_proxy_login(kProxy, false), 3);
  // Each proxy, and each token's PIN, has a count of its own.
  EXPECT_EQ(book.ask_proxy_login(SignInPeer{"other.corp", 3128}, true), 3);
  EXPECT_EQ(book.ask_pin("corp-token", false), 3);
  EXPECT_EQ(book.ask_pin("corp-token", true), 2);
  EXPECT_EQ(book.ask_pin("corp-token", true), 1);
  EXPECT_EQ(book.ask_pin("corp-token", true), 0);
  EXPECT_EQ(book.ask_pin("card", false), 3);
}

TEST(SignInBook, NamesTheFailureOfALoadFromHowItsSignInsEnded) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; they work on the book
    // they are given and on the constants above.
    void (*sign_ins)(SignInBook&);
    bool cancelled;
    bool tls_failure;
    std::optional<LoadFailureKind> kind;
  };
  // The same record can explain two endings: a certificate not given counts both for a cancelled
  // load and for a TLS failure. With nothing recorded, a cancelled load has no kind, which leaves
  // it apart from the sign-in failures.
  const std::array<Case, 8> cases{{
      {"nothing asked", [](SignInBook&) {}, true, false, std::nullopt},
      {"login cancelled at once", [](SignInBook& b) { b.login_given_up(kProxy, false); }, true,
       false, LoadFailureKind::ProxyLoginMissing},
      {"logins refused", [](SignInBook& b) { b.login_given_up(kProxy, true); }, true, false,
       LoadFailureKind::ProxyLoginRefused},
      {"certificate not given", [](SignInBook& b) { b.certificate_not_given(kServer); }, true,
       false, LoadFailureKind::ClientCertificateMissing},
      {"certificate not given, the server ended the handshake",
       [](SignInBook& b) { b.certificate_not_given(kServer); }, false, true,
       LoadFailureKind::ClientCertificateMissing},
      {"certificate given and refused", [](SignInBook& b) { b.certificate_given(kServer); }, false,
       true, LoadFailureKind::ClientCertificateRefused},
      // A certificate given to another server explains nothing here.
      {"another server's certificate",
       [](SignInBook& b) {
         b.certificate_given(SignInPeer{"other.corp", 443});
       },
       false, true, std::nullopt},
      // A page that loaded since ends what the earlier sign-ins say.
      {"a page loaded since",
       [](SignInBook& b) {
         // Both records would explain this ending, as it is cancelled and a TLS failure at once,
         // so an empty result shows that page_loaded() dropped the two of them.
         b.login_given_up(kProxy, true);
         b.certificate_given(kServer);
         b.page_loaded();
       },
       true, true, std::nullopt},
  }};
  for (const auto& c : cases) {
    // A fresh book for each case, since records stay until a page loads.
    SignInBook book;
    c.sign_ins(book);
    EXPECT_EQ(book.failure_kind(kServer, c.cancelled, c.tls_failure), c.kind) << c.what;
  }
  SignInBook book;
  book.login_given_up(kProxy, true);
  EXPECT_EQ(book.given_up_proxy(), "proxy.corp:3128");
}

TEST(SignInWords, SayWhoAsksAndWhatATryBeforeMeant) {
  // The proxy's own text arrives with blanks around it and is quoted trimmed; an empty text leaves
  // the "says" sentence out altogether.
  const PromptWords first = proxy_login_words(kProxy, " Corp Proxy ", 3, false);
  EXPECT_EQ(first.title, "Proxy Login");
  EXPECT_EQ(first.heading, "The proxy proxy.corp:3128 asks for a login");
  EXPECT_THAT(first.body, HasSubstr("The proxy says: \u201cCorp Proxy\u201d."));
  EXPECT_THAT(first.body, Not(HasSubstr("did not accept")));
  EXPECT_THAT(proxy_login_words(kProxy, "", 2, true).body,
              HasSubstr("The proxy did not accept that login. 2 tries are left."));
  EXPECT_THAT(proxy_login_words(kProxy, "", 1, true).body, HasSubstr("This is the last try."));
  EXPECT_THAT(proxy_login_words(kProxy, "", 3, false).body, Not(HasSubstr("says")));

  // The first two flags bring the "not accepted" and "few tries" sentences. Setting the third as
  // well brings the warning that a wrong PIN locks the token.
  const PromptWords pin = pin_words("corp-token", kServer, PinState{true, true, false});
  EXPECT_EQ(pin.title, "Token PIN");
  EXPECT_EQ(pin.heading, "Enter the PIN of \u201ccorp-token\u201d");
  EXPECT_THAT(pin.body, HasSubstr("The server panel.corp:443 asks"));
  EXPECT_THAT(pin.body, HasSubstr("That PIN was not accepted."));
  EXPECT_THAT(pin.body, HasSubstr("Only a few tries are left"));
  EXPECT_THAT(pin_words("t", kServer, PinState{true, true, true}).body,
              HasSubstr("This is the last try: a wrong PIN now locks the token."));

  EXPECT_EQ(certificate_chooser_words(kServer, true).heading,
            "The server panel.corp:443 asks who you are");
  EXPECT_THAT(certificate_chooser_words(kServer, false).body,
              HasSubstr("No certificate on this computer fits."));
}

TEST(SignInWords, TakeTheTokensLabelOutOfTheEnginesDescription) {
  struct Case {
    const char* description;
    const char* label;
  };
  // The label ends where the "(pkcs11:" part begins, not at the first parenthesis, so "(PIV)"
  // stays part of the name. A description without that part is just trimmed.
  const std::array<Case, 4> cases{{
      {" corp-token (pkcs11:model=SoftHSM%20v2;token=corp-token)", "corp-token"},
      {"Smart Card (PIV) (pkcs11:token=x)", "Smart Card (PIV)"},
      {"  a token  ", "a token"},
      {"", ""},
  }};
  for (const auto& c : cases)
    EXPECT_EQ(token_label(c.description), c.label) << c.description;
  // This is midnight UTC at the start of the year; a date taken in a zone west of it would read
  // 2026-12-31.
  EXPECT_EQ(date_text(1798761600), "2027-01-01");
}

// Builds a certificate that becomes valid at 1000, which is what the "not yet valid" check at time
// 500 relies on.
ClientCertificate certificate(std::string name, std::string issuer, std::int64_t not_after) {
  ClientCertificate c;
  c.name = name;
  c.subject = "CN=" + name;
  c.issuer = std::move(issuer);
  c.not_before = 1000;
  c.not_after = not_after;
  return c;
}

TEST(SignInWords, OfferTheValidCertificatesOfTheAcceptedAuthorities) {
  // At 5000 "old" has expired at 4000 and drops out of both lists. Naming Corp CA also drops
  // alice/9000 of the other authority, while "cn=corp ca,o=corp" still matches despite its case
  // and spacing. Sorting by name, then by the later end, puts alice/9500 before alice/8000 and
  // both before zoe/9000.
  const std::int64_t now = 5000;
  const std::vector<ClientCertificate> all{
      certificate("zoe", "CN=Corp CA,O=Corp", 9000),
      certificate("alice", "CN=Other CA", 9000),
      certificate("alice", "CN=Corp CA, O=Corp", 8000),
      certificate("alice", "cn=corp ca,o=corp", 9500),
      certificate("old", "CN=Corp CA,O=Corp", 4000),  // expired
  };
  auto names = [](const std::vector<ClientCertificate>& list) {
    std::vector<std::string> out;
    for (const auto& c : list)
      out.push_back(c.name + "/" + std::to_string(c.not_after));
    return out;
  };
  // The server names its authority: only what it issued, however the name is written.
  EXPECT_EQ(names(fitting_certificates(all, {"CN=Corp CA, O=Corp"}, now)),
            (std::vector<std::string>{"alice/9500", "alice/8000", "zoe/9000"}));
  // It names none: every valid certificate, by name, the longest valid first.
  EXPECT_EQ(names(fitting_certificates(all, {}, now)),
            (std::vector<std::string>{"alice/9500", "alice/9000", "alice/8000", "zoe/9000"}));
  // Not yet valid.
  EXPECT_TRUE(fitting_certificates(all, {}, 500).empty());
}

}  // namespace
}  // namespace vantorel::desktop
