// Writing an RM XML reply with libxml2: the result code, then per command an
// element named like the command inside an element named like the request's
// target, both in the command's vocabulary; or an error with its description
// and custom error code.
//
// Every text enters the document as a text node (or a CDATA section), so
// libxml2 escapes it; nothing of a request is pasted into the reply as markup.
#pragma once

#include "sim/rm/rm_xml_request_reader.h"

#include <string>
#include <vector>

namespace rfidlink::sim::rm {

// One element of a command's result: its text, or its child elements.
struct RmValue {
    std::string name; // local name, in the command's vocabulary
    std::string text;
    bool cdata = false; // the text as CDATA section(s)
    std::vector<RmValue> children;
};

struct RmCommandResult {
    RmVocab vocabulary = RmVocab::QuonRm;
    std::string command;
    std::vector<RmValue> values;
};

inline constexpr long kRmResultOk = 0;
inline constexpr long kRmResultFailed = 65535;

// A success reply holding `results` under targets of kind `target`.
std::string WriteRmSuccess(RmTargetKind target, const std::vector<RmCommandResult> &results);

// An error reply; customErrorCode 0 leaves that element out. A resultCode of
// 0 writes a success reply without results.
std::string WriteRmError(long resultCode, long customErrorCode, const std::string &description);

} // namespace rfidlink::sim::rm
