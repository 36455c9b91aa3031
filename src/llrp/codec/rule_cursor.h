// Checks a sequence of sub-parameters against a parent's rules: order,
// choices and cardinality. The decoder feeds it what arrives, the encoder what
// the tree holds, so both enforce the same rules.
#pragma once

#include "llrp/codec/error_details.h"
#include "llrp/codec/type_def.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace rfidlink::llrp::detail {

class RuleCursor {
  public:
    explicit RuleCursor(const TypeDef &parent) : rules_(parent.children) {}

    // Ok, UnexpectedParameter (not allowed or out of order) or TooManyParameters.
    ResultCode Accept(const TypeDef &child);
    // After the last child: the first rule whose minimum was not met, or nullptr.
    const ChildRule *Finish();
    // Whether the last UnexpectedParameter was a type allowed earlier.
    bool OutOfOrder() const { return outOfOrder_; }

  private:
    void Close(std::size_t upTo);

    std::span<const ChildRule> rules_;
    std::size_t rule_ = 0;
    uint32_t count_ = 0;
    const ChildRule *missing_ = nullptr;
    bool outOfOrder_ = false;
};

// Name of what a rule asks for: the type or the choice.
inline const char *RuleName(const ChildRule &rule)
{
    return rule.type ? rule.type->name : rule.choice->name;
}

} // namespace rfidlink::llrp::detail
