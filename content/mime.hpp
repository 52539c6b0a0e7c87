// MIME typing of the files the app scheme serves: a file-signature sniffer over the leading
// bytes, with the extension of the requested name as the fallback.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The type for a name's extension (the text after its last "."; the whole name when it has no
// dot). Matching is exact and case-sensitive; an unknown extension gives "text/html".
std::string_view mime_type_for_extension(std::string_view name);

// The type that the leading bytes announce, or nothing when no known signature matches.
std::optional<std::string_view> sniff_mime_type(std::string_view bytes);

// The Content-Type of a served file: ".svg" names by extension; otherwise the sniffed type,
// unless the sniffer finds nothing or only plain text, in which case the extension decides.
std::string mime_type(std::string_view bytes, std::string_view name);

}  // namespace vantorel
