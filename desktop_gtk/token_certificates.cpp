#include "desktop_gtk/token_certificates.hpp"

#include <gnutls/gnutls.h>
#include <gnutls/pkcs11.h>
#include <gnutls/x509.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <type_traits>

namespace vantorel::gtk {
namespace {

struct GnutlsMemoryFree {
  void operator()(void* memory) const { gnutls_free(memory); }
};
using GnutlsCharPtr = std::unique_ptr<char, GnutlsMemoryFree>;

struct X509CertificateDeinit {
  void operator()(gnutls_x509_crt_t certificate) const { gnutls_x509_crt_deinit(certificate); }
};
using X509CertificatePtr =
    std::unique_ptr<std::remove_pointer_t<gnutls_x509_crt_t>, X509CertificateDeinit>;

// The objects of one listing: each object and the array that holds them are GnuTLS's to free.
class Pkcs11ObjectList {
 public:
  Pkcs11ObjectList() = default;
  ~Pkcs11ObjectList() {
    for (unsigned i = 0; i < count_; ++i)
      gnutls_pkcs11_obj_deinit(objects_[i]);
    gnutls_free(objects_);
  }
  Pkcs11ObjectList(const Pkcs11ObjectList&) = delete;
  Pkcs11ObjectList& operator=(const Pkcs11ObjectList&) = delete;

  gnutls_pkcs11_obj_t** objects() { return &objects_; }
  unsigned* count() { return &count_; }
  gnutls_pkcs11_obj_t operator[](unsigned i) const { return objects_[i]; }
  unsigned size() const { return count_; }

 private:
  gnutls_pkcs11_obj_t* objects_ = nullptr;
  unsigned count_ = 0;
};

// A PKCS#12 file is a few kilobytes; a file far larger is the wrong file, and is not read into
// memory to find that out.
constexpr std::uintmax_t kLargestCertificateFile = std::uintmax_t{1024} * 1024;

// GnuTLS initialises itself when it is loaded, and its PKCS#11 layer on first use with the modules
// p11-kit registers; glib-networking, in this process too, relies on both. gnutls_global_init
// matters only where GNUTLS_NO_IMPLICIT_INIT turned the first off: it counts references and may be
// called again, so one more call is harmless. gnutls_pkcs11_init is left alone: once the PKCS#11
// layer is up (as it is after any use, also GLib's) it only counts a reference, and its flags are
// the automatic loading the first use picks anyway.
void initialise_gnutls() {
  static const bool initialised = gnutls_global_init() >= 0;
  (void)initialised;
}

std::string take_gnutls_text(gnutls_datum_t& datum) {
  std::string text(reinterpret_cast<const char*>(datum.data), datum.size);
  gnutls_free(datum.data);
  datum = {};
  return text;
}

// The first common name of the subject or the issuer; empty when there is none.
template <class Getter>
std::string first_common_name(gnutls_x509_crt_t certificate, Getter get) {
  std::size_t size = 0;
  if (get(certificate, GNUTLS_OID_X520_COMMON_NAME, 0, 0, nullptr, &size) !=
      GNUTLS_E_SHORT_MEMORY_BUFFER) {
    return "";
  }
  std::string name(size + 1, '\0');
  size = name.size();
  if (get(certificate, GNUTLS_OID_X520_COMMON_NAME, 0, 0, name.data(), &size) < 0)
    return "";
  name.resize(std::strlen(name.c_str()));
  return name;
}

// What the chooser shows of a certificate GnuTLS parsed; token and URIs are left to the caller.
// Distinguished names are written as RFC 4514 has them, the most specific part first.
desktop::ClientCertificate describe_certificate(gnutls_x509_crt_t certificate) {
  desktop::ClientCertificate out;
  gnutls_datum_t name{};
  if (gnutls_x509_crt_get_dn3(certificate, &name, 0) >= 0)
    out.subject = take_gnutls_text(name);
  if (gnutls_x509_crt_get_issuer_dn3(certificate, &name, 0) >= 0)
    out.issuer = take_gnutls_text(name);
  out.name = first_common_name(certificate, gnutls_x509_crt_get_dn_by_oid);
  if (out.name.empty())
    out.name = out.subject;
  out.issuer_name = first_common_name(certificate, gnutls_x509_crt_get_issuer_dn_by_oid);
  if (out.issuer_name.empty())
    out.issuer_name = out.issuer;
  // Both are (time_t)-1 when the certificate has no readable time, which no chooser offers.
  out.not_before = gnutls_x509_crt_get_activation_time(certificate);
  out.not_after = gnutls_x509_crt_get_expiration_time(certificate);
  return out;
}

bool is_authority_certificate(gnutls_x509_crt_t certificate) {
  unsigned int authority = 0;
  return gnutls_x509_crt_get_basic_constraints(certificate, nullptr, &authority, nullptr) > 0 ||
         authority != 0;
}

std::string label_of_token(const char* token_uri) {
  char label[256] = "";
  std::size_t size = sizeof label;
  if (gnutls_pkcs11_token_get_info(token_uri, GNUTLS_PKCS11_TOKEN_LABEL, label, &size) < 0)
    return "";
  return label;
}

// The end-entity certificates of one token, appended to `out`.
void list_token_certificates(const char* token_uri, std::vector<desktop::ClientCertificate>& out) {
  Pkcs11ObjectList objects;
  if (gnutls_pkcs11_obj_list_import_url4(objects.objects(), objects.count(), token_uri,
                                         GNUTLS_PKCS11_OBJ_FLAG_CRT) < 0) {
    return;
  }
  const std::string label = label_of_token(token_uri);
  for (unsigned i = 0; i < objects.size(); ++i) {
    // The token may mark an authority's certificate as one (CKA_CERTIFICATE_CATEGORY) even when
    // the certificate does not say so itself.
    unsigned int flags = 0;
    if (gnutls_pkcs11_obj_get_flags(objects[i], &flags) >= 0 &&
        (flags & GNUTLS_PKCS11_OBJ_FLAG_MARK_CA) != 0) {
      continue;
    }
    gnutls_x509_crt_t raw = nullptr;
    if (gnutls_x509_crt_init(&raw) < 0)
      continue;
    const X509CertificatePtr certificate(raw);
    if (gnutls_x509_crt_import_pkcs11(certificate.get(), objects[i]) < 0 ||
        is_authority_certificate(certificate.get())) {
      continue;
    }
    char* uri = nullptr;
    if (gnutls_pkcs11_obj_export_url(objects[i], GNUTLS_PKCS11_URL_GENERIC, &uri) < 0)
      continue;
    const GnutlsCharPtr owned_uri(uri);
    desktop::ClientCertificate described = describe_certificate(certificate.get());
    described.token = label;
    described.certificate_uri = uri;
    described.key_uri = private_key_uri(described.certificate_uri);
    out.push_back(std::move(described));
  }
}

std::string display_file_name(const std::string& path) {
  const GCharPtr name(g_filename_display_basename(path.c_str()));
  return name.get();
}

Error unusable_certificate_file(const std::string& path) {
  return fail("The file \u201c" + display_file_name(path) +
              "\u201d holds no certificate Vantorel can use.");
}

bool is_wrong_certificate_password(const GError* error) {
  return g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE_PASSWORD);
}

}  // namespace

std::string private_key_uri(std::string_view certificate_uri) {
  constexpr std::string_view scheme = "pkcs11:";
  if (!certificate_uri.starts_with(scheme))
    return "";
  std::string_view path = certificate_uri.substr(scheme.size());
  std::string_view query;
  if (const auto mark = path.find('?'); mark != std::string_view::npos) {
    query = path.substr(mark);
    path = path.substr(0, mark);
  }
  std::vector<std::string_view> attributes;
  bool has_id = false;
  while (!path.empty()) {
    const auto end = path.find(';');
    const std::string_view attribute = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    if (attribute.empty() || attribute.starts_with("type="))
      continue;
    has_id |= attribute.starts_with("id=");
    attributes.push_back(attribute);
  }
  std::string key(scheme);
  for (const std::string_view attribute : attributes) {
    if (has_id && attribute.starts_with("object="))
      continue;
    key.append(attribute).append(";");
  }
  key.append("type=private").append(query);
  return key;
}

std::vector<desktop::ClientCertificate> token_certificates() {
  initialise_gnutls();
  std::vector<desktop::ClientCertificate> certificates;
  for (unsigned i = 0;; ++i) {
    char* uri = nullptr;
    if (gnutls_pkcs11_token_get_url(i, GNUTLS_PKCS11_URL_GENERIC, &uri) < 0)
      break;
    const GnutlsCharPtr owned(uri);
    // A trust module (p11-kit's marks one with "trust-policy: yes") holds the anchors the machine
    // trusts, some 150 of them: skipping its tokens unread keeps the listing to what the user has.
    unsigned int flags = 0;
    if (gnutls_pkcs11_token_get_flags(uri, &flags) < 0 ||
        (flags & GNUTLS_PKCS11_TOKEN_TRUSTED) != 0) {
      continue;
    }
    list_token_certificates(uri, certificates);
  }
  return certificates;
}

Result<GObjectPtr<GTlsCertificate>> load_token_certificate(
    const desktop::ClientCertificate& certificate) {
  if (certificate.certificate_uri.empty() || certificate.key_uri.empty())
    return fail("The certificate \u201c" + certificate.name + "\u201d is on no token.");
  GError* raw_error = nullptr;
  GTlsCertificate* loaded = g_tls_certificate_new_from_pkcs11_uris(
      certificate.certificate_uri.c_str(), certificate.key_uri.c_str(), &raw_error);
  if (loaded == nullptr) {
    const GErrorPtr error(raw_error);
    return fail("The certificate \u201c" + certificate.name + "\u201d on \u201c" +
                certificate.token +
                "\u201d cannot be used: " + (error ? error->message : "no reason given") + ".");
  }
  return GObjectPtr<GTlsCertificate>::adopt(loaded);
}

Result<std::pair<desktop::ClientCertificate, GObjectPtr<GTlsCertificate>>> load_certificate_file(
    const std::string& path, const std::string& password) {
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(path, size_error);
  if (size_error || size > kLargestCertificateFile)
    return unusable_certificate_file(path);
  gchar* raw_contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &raw_contents, &length, nullptr))
    return unusable_certificate_file(path);
  const GCharPtr contents(raw_contents);
  const auto* data = reinterpret_cast<const guint8*>(contents.get());

  // A file without a password is opened without one first: given a password it still opens, but
  // glib-networking then complains that the password came after the certificate. Only a file
  // that needs a password is tried with the user's.
  GError* raw_error = nullptr;
  GTlsCertificate* loaded = g_tls_certificate_new_from_pkcs12(data, length, nullptr, &raw_error);
  GErrorPtr error(raw_error);
  if (loaded == nullptr && is_wrong_certificate_password(error.get())) {
    raw_error = nullptr;
    loaded = g_tls_certificate_new_from_pkcs12(data, length, password.c_str(), &raw_error);
    error.reset(raw_error);
  }
  if (loaded == nullptr) {
    if (is_wrong_certificate_password(error.get()))
      return fail(std::string(kWrongCertificatePassword));
    return unusable_certificate_file(path);
  }
  auto certificate = GObjectPtr<GTlsCertificate>::adopt(loaded);

  gchar* raw_pem = nullptr;
  g_object_get(certificate.get(), "certificate-pem", &raw_pem, nullptr);
  const GCharPtr pem(raw_pem);
  gnutls_x509_crt_t raw = nullptr;
  if (pem == nullptr || gnutls_x509_crt_init(&raw) < 0)
    return unusable_certificate_file(path);
  const X509CertificatePtr parsed(raw);
  const gnutls_datum_t datum{reinterpret_cast<unsigned char*>(pem.get()),
                             static_cast<unsigned int>(std::strlen(pem.get()))};
  if (gnutls_x509_crt_import(parsed.get(), &datum, GNUTLS_X509_FMT_PEM) < 0)
    return unusable_certificate_file(path);
  return std::pair{describe_certificate(parsed.get()), std::move(certificate)};
}

}  // namespace vantorel::gtk
