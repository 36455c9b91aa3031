// The checks a SET_READER_CONFIG passes before the reader changes anything,
// so that a refused request leaves every setting as it was, and the LLRPStatus
// that names what was refused: the parameter (nested as it was sent) and the
// field, as a reader reports them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "llrp/codec/codec.h"
#include "sim/sim_config.h"

namespace rfidlink::sim {

struct ConfigRefusal {
    llrp::StatusCode code = llrp::StatusCode::M_Success;
    std::string text;
    // The refused parameter: the types from the message's child inwards,
    // and the number of the refused field in the innermost one.
    std::vector<const llrp::TypeDef *> path;
    std::optional<uint16_t> fieldNum;
    llrp::StatusCode fieldCode = llrp::StatusCode::A_OutOfRange;

    explicit operator bool() const { return code != llrp::StatusCode::M_Success; }
};

// A refusal of field `field` of the innermost parameter of `path`.
ConfigRefusal FieldRefusal(std::string text, std::vector<const llrp::TypeDef *> path, llrp::Field field);
// A refusal of a whole parameter.
ConfigRefusal ParameterRefusal(llrp::StatusCode code, std::string text,
                               std::vector<const llrp::TypeDef *> path);

// Every standard and vendor parameter of the request against the reader's
// capabilities.
ConfigRefusal CheckSetConfig(const Capabilities &caps, const llrp::Message &request);

// The response's LLRPStatus for a refusal, with its ParameterError chain.
void AddRefusalStatus(llrp::Element &response, const ConfigRefusal &refusal);

} // namespace rfidlink::sim
