// Reading the CGI family's reply pages: the reply code, the text that
// follows a label, a token after "key=", and URL-encoding for values that go
// back to the reader in a query.
//
// A page is untrusted text: every search is bounded. A value is taken in one
// of two forms: for showing, cut to a small length with its control and
// non-ASCII bytes replaced, so it can be shown or traced without surprise;
// or whole, as the page has it, for a value that goes back to the reader as
// the name of something there, where a cut or altered name would name
// something else (the handler refuses one it cannot send back whole).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::rm {

// The longest value shown from a page, and the longest sent back to the reader.
inline constexpr std::size_t kMaxCgiValue = 128;

// The code of "err=<n>" at the first "err=" of the page; nullopt without one.
std::optional<long> CgiReplyCode(std::string_view page);
// The whole text after the first `label`: separators (':', blanks) and
// markup tags skipped, then up to the next tag or line end, trimmed; nullopt
// when missing or empty. Bytes as the page has them, as long as it has them.
std::optional<std::string_view> CgiValueAfter(std::string_view page, std::string_view label);
// CgiValueAfter for showing: printable and cut to `maxLength`.
std::optional<std::string> CgiTextAfter(std::string_view page, std::string_view label,
                                        std::size_t maxLength = kMaxCgiValue);
// The whole token ([A-Za-z0-9_.-]) right after `key` (e.g. "class="),
// searched from `from`; nullopt when missing or empty.
std::optional<std::string_view> CgiTokenAfter(std::string_view page, std::string_view key,
                                              std::size_t from = 0);
// The page's lines, at most `maxLines`, each cut to `maxLength`.
std::vector<std::string_view> CgiLines(std::string_view page, std::size_t maxLines, std::size_t maxLength);
// Printable ASCII as it is, every other byte as '?', cut to `maxLength`.
std::string CgiPrintable(std::string_view text, std::size_t maxLength = kMaxCgiValue);
// Everything but the unreserved characters (A-Z a-z 0-9 - . _ ~) as %XX.
std::string UrlEncode(std::string_view text);

} // namespace rfidlink::rm
