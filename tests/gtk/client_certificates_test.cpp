// Client certificates: those on a real (software) PKCS#11 token and those in PKCS#12 files, made
// here with openssl, SoftHSM2 and opensc's pkcs11-tool; and the chooser's promise to answer
// exactly once, however it goes.
#include <gnutls/gnutls.h>
#include <gnutls/pkcs11.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "desktop_gtk/accepted_authorities.hpp"
#include "desktop_gtk/certificate_chooser.hpp"
#include "desktop_gtk/token_certificates.hpp"
#include "tests/gtk/gtk_test_support.hpp"

namespace vantorel::gtk {
namespace {

namespace fs = std::filesystem;

// Set in the environment of the child process that lists the test's token.
constexpr const char* kTokenChildVariable = "VANTOREL_TEST_TOKEN_CHILD";
// Names the token when the parent test creates it and picks it out in the child's listing. The
// child also looks for it spelled out in the certificate's URI, so the two must change together.
constexpr const char* kTokenLabel = "vantorel-test";
// Set when the token is created, then used to log in twice: by pkcs11-tool to write the objects
// and by the child test to list the private key.
constexpr const char* kTokenPin = "1234";

// A directory that lasts as long as the object and goes with everything in it. If it cannot be
// made the path stays empty, which a test has to check before it builds file names. Copies are
// forbidden, since two owners would remove the same directory.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    const GCharPtr made(g_dir_make_tmp("vantorel-certificates-XXXXXX", nullptr));
    if (made != nullptr)
      path_ = made.get();
  }
  ~TemporaryDirectory() {
    // The overload that takes an error code does not throw for a file it cannot remove, so leaving
    // a test early cannot end the process from this destructor.
    std::error_code ignored;
    if (!path_.empty())
      fs::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }
  // Joins as plain text: with an empty path, "ca.crt" would become "/ca.crt", at the root of the
  // file system.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs a program in `dir` to its end, with this process's environment and `extra` besides; a
// failure says what it printed.
Result<void> run(const std::vector<std::string>& command, const std::string& dir,
                 const std::vector<std::pair<std::string, std::string>>& extra = {}) {
  // The pointers borrow from the words in the command, which outlive the call. The cast is there
  // because GLib's signature takes non-const strings, and the closing null marks the end of the
  // list.
  std::vector<gchar*> argv;
  for (const auto& word : command)
    argv.push_back(const_cast<gchar*>(word.c_str()));
  argv.push_back(nullptr);
  gchar** environment = g_get_environ();
  // Each call takes over the array it is given and may return a different one, so the result has
  // to replace the old pointer. That is also why the owner is made after the loop and not before
  // it.
  for (const auto& [name, value] : extra)
    environment = g_environ_setenv(environment, name.c_str(), value.c_str(), TRUE);
  const GStrvPtr owned_environment(environment);
  gchar* raw_output = nullptr;
  gchar* raw_errors = nullptr;
  gint status = 0;
  GError* raw_error = nullptr;
  const bool started =
      g_spawn_sync(dir.c_str(), argv.data(), environment, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                   &raw_output, &raw_errors, &status, &raw_error);
  // All three are taken over before the first check, so every return below frees them. Those that
  // were not filled in stay null.
  const GCharPtr output(raw_output);
  const GCharPtr errors(raw_errors);
  const GErrorPtr error(raw_error);
  if (!started)
    return fail(command[0] + " did not start: " + error->message);
  // A program that started may still have exited with a non-zero status or been ended by a signal;
  // both count as failures here. What it wrote to both streams goes into the message, as some
  // tools explain themselves on standard output.
  if (!g_spawn_check_wait_status(status, nullptr)) {
    return fail(command[0] + " failed:\n" + (output ? output.get() : "") +
                (errors ? errors.get() : ""));
  }
  return {};
}

bool has_programs(std::initializer_list<const char*> programs) {
  for (const char* program : programs) {
    // The search returns an allocated path, or null when nothing is found; the temporary owner
    // frees it at the end of the condition.
    if (GCharPtr(g_find_program_in_path(program)) == nullptr)
      return false;
  }
  return true;
}

// A certificate authority and carol's certificate from it, with keys, as ca.crt, ca.key,
// carol.crt and carol.key in `dir`. Elliptic-curve keys, as they take no time to make.
Result<void> make_certificates(const std::string& dir) {
  // Comes first because the next command signs with the ca.crt and ca.key written here. Both
  // commands use bare file names, which land in the directory since it is the working directory of
  // the program run.
  VANTOREL_TRY(
      run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
           "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "30", "-subj",
           "/CN=Corp Test CA/O=Corp Test", "-addext", "basicConstraints=critical,CA:TRUE"},
          dir));
  // With -CA and -CAkey the same request command signs with the authority's key instead of making
  // a self-signed certificate, so no separate signing request is needed. CA:FALSE marks the result
  // as an end user's certificate.
  VANTOREL_TRY(run({"openssl",
                    "req",
                    "-x509",
                    "-newkey",
                    "ec",
                    "-pkeyopt",
                    "ec_paramgen_curve:P-256",
                    "-nodes",
                    "-keyout",
                    "carol.key",
                    "-out",
                    "carol.crt",
                    "-days",
                    "30",
                    "-subj",
                    "/CN=carol@corp.test/O=Corp Test",
                    "-CA",
                    "ca.crt",
                    "-CAkey",
                    "ca.key",
                    "-addext",
                    "basicConstraints=critical,CA:FALSE"},
                   dir));
  return {};
}

// The module p11-kit loads for SoftHSM2, as its registration names it.
std::string softhsm_module() {
  // When the registration is missing the stream fails to open, the loop does not run and the
  // result is empty, which the token test takes as a reason to skip.
  std::ifstream registration("/usr/share/p11-kit/modules/softhsm2.module");
  std::string line;
  while (std::getline(registration, line)) {
    if (line.starts_with("module:")) {
      // The search starts at 7, the length of "module:". For "module: /lib/p.so" it finds the
      // slash at 8 and erases the first 8 characters, leaving "/lib/p.so". With nothing but blanks
      // after the colon it finds no position, and the whole line is erased.
      line.erase(0, line.find_first_not_of(" \t", 7));
      return line;
    }
  }
  return "";
}

std::string names_of(const std::vector<desktop::ClientCertificate>& certificates) {
  std::string names;
  for (const auto& certificate : certificates)
    names += " [" + certificate.name + " on " + certificate.token + "]";
  return names;
}

TEST(CertificateFile, OpensWithTheRightPasswordAndSaysWhyNot) {
  if (!has_programs({"openssl"}))
    GTEST_SKIP() << "openssl is not installed (tools/setup.sh installs it)";
  TemporaryDirectory dir;
  ASSERT_FALSE(dir.path().empty());
  const auto made = make_certificates(dir.path());
  ASSERT_TRUE(made.ok()) << made.error().message;
  // Three files from one certificate: one protected by a password, one with an empty password and
  // one that leaves out the private key. The cases below rely on these names and on the password
  // "secret".
  for (const auto& command : std::vector<std::vector<std::string>>{
           {"openssl", "pkcs12", "-export", "-in", "carol.crt", "-inkey", "carol.key", "-out",
            "carol.p12", "-passout", "pass:secret"},
           {"openssl", "pkcs12", "-export", "-in", "carol.crt", "-inkey", "carol.key", "-out",
            "open.p12", "-passout", "pass:"},
           {"openssl", "pkcs12", "-export", "-in", "carol.crt", "-nokeys", "-out", "no-key.p12",
            "-passout", "pass:secret"}}) {
    const auto exported = run(command, dir.path());
    ASSERT_TRUE(exported.ok()) << exported.error().message;
  }

  struct Case {
    const char* what;
    const char* file;
    const char* password;
    std::optional<std::string> error;  // none: it opens
  };
  // The expected message names the file without its directory, although the loader is given the
  // full path.
  const auto unusable = [](const char* file) {
    return "The file \u201c" + std::string(file) + "\u201d holds no certificate Vantorel can use.";
  };
  const std::string wrong(kWrongCertificatePassword);
  const Case cases[] = {
      {"the right password", "carol.p12", "secret", std::nullopt},
      {"a file without a password, whatever is typed", "open.p12", "anything", std::nullopt},
      {"a wrong password", "carol.p12", "guess", wrong},
      {"no password for a file that needs one", "carol.p12", "", wrong},
      {"a certificate without its key", "no-key.p12", "secret", unusable("no-key.p12")},
      {"a PEM certificate, not PKCS#12", "carol.crt", "secret", unusable("carol.crt")},
      {"a file that is not there", "missing.p12", "secret", unusable("missing.p12")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto loaded = load_certificate_file(dir / c.file, c.password);
    // A case that expects an error ends here: a failed load has no value to look at, so the checks
    // below would not apply.
    if (c.error) {
      ASSERT_FALSE(loaded.ok());
      EXPECT_EQ(loaded.error().message, *c.error);
      continue;
    }
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const auto& [description, certificate] = loaded.value();
    EXPECT_EQ(description.name, "carol@corp.test");
    // The organisation comes first although openssl was given the common name first: the text form
    // of a distinguished name lists its parts in reverse.
    EXPECT_EQ(description.subject, "O=Corp Test,CN=carol@corp.test");
    EXPECT_EQ(description.issuer_name, "Corp Test CA");
    EXPECT_EQ(description.issuer, "O=Corp Test,CN=Corp Test CA");
    EXPECT_LT(description.not_before, description.not_after);
    // These three describe objects on a token, so a certificate read from a file must leave them
    // empty.
    EXPECT_TRUE(description.token.empty());
    EXPECT_TRUE(description.certificate_uri.empty());
    EXPECT_TRUE(description.key_uri.empty());
    ASSERT_TRUE(certificate);
    // The engine signs with the key, so it must have come along.
    gchar* raw_key = nullptr;
    g_object_get(certificate.get(), "private-key-pem", &raw_key, nullptr);
    const GCharPtr key(raw_key);
    EXPECT_NE(key.get(), nullptr) << "the certificate came without its private key";
  }
}

// The token's listing runs in a child process of this test binary: SoftHSM2 reads SOFTHSM2_CONF
// once, when GnuTLS first loads the token modules, and another test in this process may have done
// that before with the environment as it was.
TEST(TokenCertificates, ListsTheUsersCertificateOnATokenAndNoAuthority) {
  if (!has_programs({"openssl", "softhsm2-util", "pkcs11-tool"}) || softhsm_module().empty())
    GTEST_SKIP() << "needs openssl, softhsm2 and opensc (tools/setup.sh installs them)";
  TemporaryDirectory dir;
  ASSERT_FALSE(dir.path().empty());
  const auto made = make_certificates(dir.path());
  ASSERT_TRUE(made.ok()) << made.error().message;
  // The directory has to exist before softhsm2-util runs, as the configuration below names it as
  // the place for tokens.
  fs::create_directory(dir / "tokens");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before any of the tools reads it.
  std::ofstream(dir / "softhsm2.conf") << "directories.tokendir = " << (dir / "tokens")
                                       << "\nobjectstore.backend = file\nlog.level = ERROR\n";
  const std::vector<std::pair<std::string, std::string>> token_environment = {
      {"SOFTHSM2_CONF", dir / "softhsm2.conf"}};
  const std::string module = softhsm_module();
  // The part shared by each pkcs11-tool call. It ends with --write-object, whose value is the file
  // name, so whatever is appended must begin with that name.
  const std::vector<std::string> write = {"pkcs11-tool",   "--module",  module,
                                          "--token-label", kTokenLabel, "--login",
                                          "--pin",         kTokenPin,   "--write-object"};
  const auto with = [&](std::vector<std::string> rest) {
    std::vector<std::string> command = write;
    command.insert(command.end(), rest.begin(), rest.end());
    return command;
  };
  // The key's label differs from its certificate's: only the ID pairs them.
  for (const auto& command : std::vector<std::vector<std::string>>{
           {"openssl", "x509", "-in", "carol.crt", "-outform", "DER", "-out", "carol.der"},
           {"openssl", "x509", "-in", "ca.crt", "-outform", "DER", "-out", "ca.der"},
           {"openssl", "pkey", "-in", "carol.key", "-outform", "DER", "-out", "carol-key.der"},
           {"softhsm2-util", "--init-token", "--free", "--label", kTokenLabel, "--pin", kTokenPin,
            "--so-pin", "5678"},
           with({"carol-key.der", "--type", "privkey", "--id", "01", "--label", "carol's key"}),
           with({"carol.der", "--type", "cert", "--id", "01", "--label", "carol"}),
           with({"ca.der", "--type", "cert", "--id", "02", "--label", "corp-ca"})}) {
    // The commands run in order, as the later ones need the DER files and the token made by the
    // earlier ones. Each gets the test's configuration, which keeps the token tools on the token
    // in the temporary directory.
    const auto done = run(command, dir.path(), token_environment);
    ASSERT_TRUE(done.ok()) << done.error().message;
  }

  // Resolved to a full path because the child starts in the temporary directory, where a relative
  // path to this binary would not be found.
  const GCharPtr self(g_file_read_link("/proc/self/exe", nullptr));
  ASSERT_NE(self.get(), nullptr);
  auto child_environment = token_environment;
  // Without this variable the child test would skip itself, and a run whose one test is skipped
  // also exits with zero, so this test would pass without having listed anything.
  child_environment.emplace_back(kTokenChildVariable, "1");
  // The filter keeps the child to the one test that reads the token. A failed expectation there
  // gives a non-zero exit status, which comes back here as an error carrying the child's output.
  const auto child =
      run({self.get(), "--gtest_filter=TokenCertificatesChild.*"}, dir.path(), child_environment);
  EXPECT_TRUE(child.ok()) << child.error().message;
}

// Does nothing in an ordinary run of the suite, where no token has been prepared; the parent test
// sets the variable and the token's configuration before starting it.
TEST(TokenCertificatesChild, ListTheTestsToken) {
  if (std::getenv(kTokenChildVariable) == nullptr)
    GTEST_SKIP() << "runs as the child of TokenCertificates.ListsTheUsersCertificateOnATokenAnd"
                    "NoAuthority";
  const std::vector<desktop::ClientCertificate> listed = token_certificates();
  std::vector<desktop::ClientCertificate> on_token;
  // The machine may have other tokens, so only those certificates that carry the test's label are
  // counted. The trust check looks at all of them.
  for (const auto& certificate : listed) {
    EXPECT_NE(certificate.token, "System Trust") << "a trust anchor was listed";
    if (certificate.token == kTokenLabel)
      on_token.push_back(certificate);
  }
  // The authority's certificate on the same token is left out.
  ASSERT_EQ(on_token.size(), 1u) << names_of(listed);
  const desktop::ClientCertificate& carol = on_token[0];
  EXPECT_EQ(carol.name, "carol@corp.test");
  EXPECT_EQ(carol.subject, "O=Corp Test,CN=carol@corp.test");
  EXPECT_EQ(carol.issuer_name, "Corp Test CA");
  EXPECT_EQ(carol.issuer, "O=Corp Test,CN=Corp Test CA");
  EXPECT_LT(carol.not_before, carol.not_after);
  // The ID given to pkcs11-tool as "01" is a single byte, which a PKCS#11 URI writes
  // percent-encoded as "%01".
  for (const char* part : {"pkcs11:", "token=vantorel-test;", "id=%01;", "type=cert"})
    EXPECT_NE(carol.certificate_uri.find(part), std::string::npos) << carol.certificate_uri;
  EXPECT_EQ(carol.key_uri, private_key_uri(carol.certificate_uri));

  // The key URI names carol's key: logged in, the token shows exactly that one private key.
  gnutls_pkcs11_obj_t* keys = nullptr;
  unsigned int key_count = 0;
  // The PIN travels as a query attribute of the URI, so GnuTLS can log in without a callback to
  // ask for it.
  const std::string with_pin = carol.key_uri + "?pin-value=" + kTokenPin;
  EXPECT_GE(gnutls_pkcs11_obj_list_import_url4(
                &keys, &key_count, with_pin.c_str(),
                GNUTLS_PKCS11_OBJ_FLAG_PRIVKEY | GNUTLS_PKCS11_OBJ_FLAG_LOGIN),
            0);
  // Just one object is expected: the flag limits the listing to private keys, and carol's is the
  // one key written to the token.
  EXPECT_EQ(key_count, 1u) << carol.key_uri;
  for (unsigned int i = 0; i < key_count; ++i)
    gnutls_pkcs11_obj_deinit(keys[i]);
  // The array is an allocation separate from the objects it points to, so it is freed after each
  // object has been released.
  gnutls_free(keys);

  const auto loaded = load_token_certificate(carol);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  gchar* raw_certificate_uri = nullptr;
  gchar* raw_key_uri = nullptr;
  // Asks for the URIs because a token's certificate refers to its objects by them. Both strings
  // are returned as copies, which the owners below free.
  g_object_get(loaded.value().get(), "pkcs11-uri", &raw_certificate_uri, "private-key-pkcs11-uri",
               &raw_key_uri, nullptr);
  const GCharPtr certificate_uri(raw_certificate_uri);
  const GCharPtr key_uri(raw_key_uri);
  // Checked with ASSERT because the comparisons further down would read through a null pointer.
  ASSERT_NE(certificate_uri.get(), nullptr);
  ASSERT_NE(key_uri.get(), nullptr);
  EXPECT_EQ(certificate_uri.get(), carol.certificate_uri);
  EXPECT_EQ(key_uri.get(), carol.key_uri);
}

// The expected texts fix the order too: the old type is dropped wherever it stood and type=private
// goes last, so "type=cert;token=corp;id=%02" becomes "token=corp;id=%02;type=private". A query
// after the question mark is kept behind it, and a URI of another scheme gives an empty string.
TEST(PrivateKeyUri, IsTheCertificatesUriWithTheKeysType) {
  struct Case {
    const char* certificate;
    const char* key;
  };
  const Case cases[] = {
      // The label goes when there is an ID: a key's label need not be its certificate's.
      {"pkcs11:model=SoftHSM%20v2;token=corp;id=%01;object=alice;type=cert",
       "pkcs11:model=SoftHSM%20v2;token=corp;id=%01;type=private"},
      // Without an ID the label is all there is to pair them by.
      {"pkcs11:token=corp;object=alice;type=cert", "pkcs11:token=corp;object=alice;type=private"},
      {"pkcs11:type=cert;token=corp;id=%02", "pkcs11:token=corp;id=%02;type=private"},
      {"pkcs11:token=corp;id=%03;type=cert?module-name=softhsm2",
       "pkcs11:token=corp;id=%03;type=private?module-name=softhsm2"},
      {"file:///tmp/alice.p12", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(private_key_uri(c.certificate), c.key) << c.certificate;
}

// The first certificate has no token, so the text ends with the date; once a token is set, a third
// part follows.
TEST(CertificateDetails, NameTheIssuerTheExpiryAndTheToken) {
  desktop::ClientCertificate certificate;
  certificate.issuer_name = "Corp Test CA";
  certificate.not_after = 1924905600;  // 2030-12-31 00:00:00 UTC
  EXPECT_EQ(certificate_details(certificate), "Issued by Corp Test CA \u00b7 expires 2030-12-31");
  // This is 86399 seconds after the first value, the last second of the same day. The expected
  // date stays the same because it is counted in UTC and not in the machine's own time zone.
  certificate.not_after = 1924991999;  // 2030-12-31 23:59:59 UTC, a day later in most of Asia
  certificate.token = "corp-token";
  EXPECT_EQ(certificate_details(certificate),
            "Issued by Corp Test CA \u00b7 expires 2030-12-31 \u00b7 on corp-token");
}

// Finds the chooser by its title, since the call that opens it returns no widget to the test. A
// window that is hidden but not yet destroyed does not count, and null means that none is showing.
GtkWidget* open_chooser() {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* w = toplevels; w != nullptr; w = w->next) {
    // A window without a title gives null, which must not reach the string's constructor.
    const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
    if (title != nullptr && std::string(title) == "Choose a Certificate" &&
        gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      found = GTK_WIDGET(w->data);
    }
  }
  // Frees the list but not the windows in it: the toolkit owns those, and the pointer returned is
  // borrowed.
  g_list_free(toplevels);
  return found;
}

// Accepts a message only when its parent is the given chooser, which is how the test knows that
// the failure is reported over that dialog and not elsewhere.
GtkWidget* open_message_over(GtkWidget* chooser) {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* w = toplevels; w != nullptr; w = w->next) {
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
        gtk_window_get_transient_for(GTK_WINDOW(w->data)) == GTK_WINDOW(chooser)) {
      found = GTK_WIDGET(w->data);
    }
  }
  g_list_free(toplevels);
  return found;
}

// Walks down the widget tree, passing the same output pointer at each level. The signature is the
// one gtk_container_forall calls, so the function can hand itself on. If there is no list box the
// output keeps its value, which is why the caller starts it at null.
void find_list(GtkWidget* widget, gpointer out) {
  if (GTK_IS_LIST_BOX(widget))
    *static_cast<GtkWidget**>(out) = widget;
  else if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), find_list, out);
}

// A certificate the chooser lists but cannot load: it names no token objects.
desktop::ClientCertificate unloadable_certificate() {
  desktop::ClientCertificate certificate;
  certificate.name = "carol@corp.test";
  certificate.subject = "O=Corp Test,CN=carol@corp.test";
  certificate.issuer_name = "Corp Test CA";
  certificate.not_after = 1924905600;
  certificate.token = "corp-token";
  return certificate;
}

// However the chooser goes without a choice, the caller hears of it once, with nothing; and a
// certificate that fails to load is reported over a chooser that stays open.
TEST(CertificateChooser, AnswersOnceWithNothingHoweverItGoesUnanswered) {
  ScopedGtkTest gtk;
  struct Case {
    const char* what;
    void (*close)(GtkWidget* chooser, GtkWidget* parent);
    // True when closing has already destroyed the parent, so the end of the loop must not destroy
    // it a second time.
    bool takes_the_window = false;
  };
  const Case cases[] = {
      {"Cancel", [](GtkWidget* chooser,
                    GtkWidget*) { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL); }},
      // What Escape and the window's close button do.
      {"Escape", [](GtkWidget* chooser, GtkWidget*) { g_signal_emit_by_name(chooser, "close"); }},
      {"its window destroyed", [](GtkWidget*, GtkWidget* parent) { gtk_widget_destroy(parent); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GtkWidget* parent = gtk.window_holding(gtk_label_new("panel"));
    // The callback writes to these by reference. They are declared inside the loop, so each way of
    // closing starts from zero answers.
    int answers = 0;
    bool chose = false;
    choose_client_certificate(GTK_WINDOW(parent), {"panel.corp.test", 443},
                              {unloadable_certificate()},
                              [&](std::optional<ChosenCertificate> chosen) {
                                ++answers;
                                chose = chosen.has_value();
                              });
    ASSERT_TRUE(gtk.spin_until([] { return open_chooser() != nullptr; }));
    GtkWidget* chooser = open_chooser();
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(parent));
    GtkWidget* list = nullptr;
    find_list(chooser, &list);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(list)), "Certificates");
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), 0);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(row))),
                 "carol@corp.test, issued by Corp Test CA");
    // The first row is selected from the start, so the accept response below acts on this
    // certificate without a click.
    EXPECT_EQ(gtk_list_box_get_selected_row(GTK_LIST_BOX(list)), row);

    // Signing in with it fails to load it: said over the chooser, which stays, unanswered.
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(gtk.spin_until([&] { return open_message_over(chooser) != nullptr; }));
    EXPECT_EQ(open_chooser(), chooser);
    EXPECT_EQ(answers, 0);
    // Closes the message first, so that what follows acts on a chooser with nothing left open
    // above it.
    gtk_dialog_response(GTK_DIALOG(open_message_over(chooser)), GTK_RESPONSE_CLOSE);

    c.close(chooser, parent);
    // Waits for both the answer and the chooser's disappearance, as neither has to come within the
    // call that closes it.
    EXPECT_TRUE(gtk.spin_until([&] { return answers > 0 && open_chooser() == nullptr; }));
    // Lets work that is still queued run before counting, so a second answer arriving late would
    // be seen as 2 instead of being missed.
    gtk.spin_idle();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(chose);
    if (!c.takes_the_window)
      gtk_widget_destroy(parent);
    gtk.spin_idle();
  }
}

// A port nothing listens on, for a server the test starts.
guint16 free_port() {
  const GObjectPtr<GSocket> socket = GObjectPtr<GSocket>::adopt(
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr));
  // Port 0 asks the system to pick a free port.
  const auto any =
      GObjectPtr<GSocketAddress>::adopt(g_inet_socket_address_new_from_string("127.0.0.1", 0));
  g_socket_bind(socket.get(), any.get(), TRUE, nullptr);
  // The port picked is known only after the bind, so it is read back from the socket. The socket
  // closes when the function returns, which leaves the port for the server to take.
  const auto bound =
      GObjectPtr<GSocketAddress>::adopt(g_socket_get_local_address(socket.get(), nullptr));
  return g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
}

// The names come from the server's own handshake: openssl's server, asking for a certificate
// from the test's authority, names it; one that asks for none names nothing; one that is not
// there names nothing, and the answer still comes.
TEST(AcceptedAuthorities, AreWhatTheServerNamesWhenItAsksForACertificate) {
  if (!has_programs({"openssl"}))
    GTEST_SKIP() << "openssl is not installed";
  ScopedGtkTest gtk;
  const TemporaryDirectory dir;
  ASSERT_TRUE(make_certificates(dir.path()));
  // The first server option also selects the kind of server: an empty list starts none, and
  // "silent" is a marker of this test that replaces the openssl command altogether.
  struct Case {
    const char* what;
    std::vector<std::string> server_options;  // none: no server
    std::vector<std::string> names;
  };
  const std::vector<Case> cases{
      {"asks for a certificate",
       {"-Verify", "1", "-CAfile", "ca.crt"},
       {"O=Corp Test,CN=Corp Test CA"}},
      {"asks for none", {"-naccept", "10"}, {}},
      // Takes the connection and never answers: the chooser is not held up for long.
      {"never answers", {"silent"}, {}},
      {"not there", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken even when no server is started: the last case then asks at a port where this test has
    // put nothing.
    const guint16 port = free_port();
    GPid server = 0;
    if (!c.server_options.empty()) {
      std::vector<std::string> command{
          "openssl", "s_server",  "-quiet", "-accept",  "127.0.0.1:" + std::to_string(port),
          "-cert",   "carol.crt", "-key",   "carol.key"};
      command.insert(command.end(), c.server_options.begin(), c.server_options.end());
      if (c.server_options.front() == "silent") {
        // Accepts two connections, one for the test's own probe below and one for the question
        // itself. Keeping them in a list and sleeping holds both open, so the asker meets silence
        // and not a closed connection.
        command = {"python3", "-c",
                   "import socket, time\n"
                   "s = socket.create_server(('127.0.0.1', " +
                       std::to_string(port) +
                       "))\n"
                       "held = [s.accept() for _ in range(2)]\n"
                       "time.sleep(120)\n"};
      }
      // The pointers lead into the command's own strings, so the vector must not change between
      // here and the start of the server.
      std::vector<gchar*> argv;
      for (auto& word : command)
        argv.push_back(word.data());
      argv.push_back(nullptr);
      ASSERT_TRUE(
          g_spawn_async(dir.path().c_str(), argv.data(), nullptr,
                        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                 G_SPAWN_DO_NOT_REAP_CHILD),
                        nullptr, nullptr, &server, nullptr));
      // Listening once a connection is taken.
      ASSERT_TRUE(gtk.spin_until([&] {
        // Each try uses a new client and drops its connection at once. A refused connection gives
        // null, and the loop tries again until the server is listening.
        const auto client = GObjectPtr<GSocketClient>::adopt(g_socket_client_new());
        const auto connection = GObjectPtr<GSocketConnection>::adopt(
            g_socket_client_connect_to_host(client.get(), "127.0.0.1", port, nullptr, nullptr));
        return static_cast<bool>(connection);
      }));
    }
    // An empty optional means that no answer has come, which differs from an answer that names no
    // authority.
    std::optional<std::vector<std::string>> names;
    ask_accepted_authorities({"127.0.0.1", port}, g_proxy_resolver_get_default(), nullptr,
                             [&](std::vector<std::string> read) { names = std::move(read); });
    EXPECT_TRUE(gtk.spin_until([&] { return names.has_value(); }));
    if (server != 0) {
      // The server does not end by itself in time, so it is told to stop and then waited for.
      // Waiting works because it was started with the flag that leaves reaping to the caller;
      // without it the process would linger as a zombie.
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
      g_spawn_close_pid(server);
    }
    EXPECT_EQ(names.value_or(std::vector<std::string>{"(no answer)"}), c.names);
  }
}

}  // namespace
}  // namespace vantorel::gtk
