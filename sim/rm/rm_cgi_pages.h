// The management pages of the emulated CGI-family reader: what each page
// shows and changes in the model.
#pragma once

#include "sim/rm/rm_cgi_model.h"

#include <map>
#include <string>

namespace rfidlink::sim::rm {

using CgiParams = std::map<std::string, std::string>; // decoded query parameters

// The page text for `path` with `params`; the model changes as the page says.
std::string ServeCgiPage(CgiModel &model, const std::string &path, const CgiParams &params);
// A page carrying the reply code `code`.
std::string CgiCodePage(long code);

} // namespace rfidlink::sim::rm
