// Checks a sequence of sub-parameters against a parent's rules: order,
// choices and cardinality. The decoder feeds it what arrives, the encoder what
// the tree holds, so both enforce the same rules.
//
// For the standard types a plan made once from the tables gives the rule of a
// child type by its type number, so a report of many tags does not search the
// rules for every item; vendor types and Custom children take the search.
#pragma once

#include "llrp/codec/type_def.h"
#include "llrp/wire/error_details.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rfidlink::llrp::detail {

struct RulePlan {
    const TypeDef *owner;
    static constexpr uint8_t kNone = 0xFF;      // no rule admits the type
    static constexpr uint8_t kAmbiguous = 0xFE; // several do: search
    std::array<uint8_t, 1024> ruleOf;
    // For each rule index, the first rule at or after it with a minimum.
    std::vector<uint8_t> nextRequired;
};

// The plan of a standard type with sub-parameter rules, or nullptr.
const RulePlan *PlanFor(const TypeDef &parent);

class RuleCursor {
public:
    explicit RuleCursor(const TypeDef &parent) : rules_(parent.children), plan_(PlanFor(parent)) {}

    // Ok, UnexpectedParameter (not allowed or out of order) or TooManyParameters.
    ResultCode Accept(const TypeDef &child) { return Accept(child, child.typeNum); }
    // As Accept, with the child's type number already at hand.
    ResultCode Accept(const TypeDef &child, uint16_t typeNum)
    {
        if (plan_ && typeNum != kCustomTypeNumber) {
            uint8_t r = plan_->ruleOf[typeNum & 0x3FF];
            if (r < RulePlan::kAmbiguous) {
                if (r == rule_) {
                    return ++count_ > rules_[r].max ? ResultCode::TooManyParameters : ResultCode::Ok;
                }
                if (r > rule_) {
                    Close(r);
                    rule_ = r;
                    count_ = 1;
                    return ResultCode::Ok;
                }
            }
        }
        return Search(child);
    }
    // After the last child: the first rule whose minimum was not met, or nullptr.
    const ChildRule *Finish();
    // Whether the last UnexpectedParameter was a type allowed earlier.
    bool OutOfOrder() const { return outOfOrder_; }

private:
    ResultCode Search(const TypeDef &child);
    // Rules rule_ .. upTo-1 receive no more children; the first whose minimum
    // is unmet is remembered and reported at the end, so that an element out
    // of order is named as such rather than as a missing one.
    void Close(std::size_t upTo)
    {
        if (missing_ || rule_ >= rules_.size())
            return;
        if (count_ < rules_[rule_].min) {
            missing_ = &rules_[rule_];
            return;
        }
        if (plan_) {
            std::size_t next = plan_->nextRequired[rule_ + 1];
            if (next < upTo)
                missing_ = &rules_[next];
            return;
        }
        CloseBySearch(upTo);
    }
    void CloseBySearch(std::size_t upTo);

    std::span<const ChildRule> rules_;
    const RulePlan *plan_;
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
