// The package identity (name, version, authors, description, package name) and the semantic
// version it carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config/settings.hpp"

namespace vantorel {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // dot-separated identifiers after "+"

  // Parses a version text as Semantic Versioning 2.0.0 defines it.
  static Result<SemanticVersion> parse(std::string_view text);
  std::string to_string() const;
  bool operator==(const SemanticVersion&) const = default;
};

struct PackageIdentity {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// The version of the Vantorel shell itself (the program around the panel), as opposed to the
// version of the application it shows in the settings record; both are the project's version in
// the top-level CMakeLists.txt.
std::string_view vantorel_version();

// The identity of this package; fails when the record's version text does not parse.
Result<PackageIdentity> package_identity(const SettingsRecord& settings);

}  // namespace vantorel
