// Sub-parameter rule checking shared by the decoder and the encoder.
#include "llrp/codec/rule_cursor.h"

#include "llrp/codec/element_access.h"
#include "llrp/codec/standard_defs.h"

#include <memory>

namespace rfidlink::llrp::detail {

namespace {

// Answers whether a child fits its parent's rules in two ways: a lookup plan for standard types,
// and a walk over the rules when no plan settles the child. The plans are built together, once,
// when PlanFor first needs them, and are only read afterwards. Progress stays in each RuleCursor,
// which expects its children in element order and Finish after the last.
struct Plans {
    std::array<std::unique_ptr<RulePlan>, 1024> messages;
    std::array<std::unique_ptr<RulePlan>, 1024> params;

    Plans()
    {
        for (const TypeDef *def : StandardTypes()) {
            // Rule indexes share a byte with the markers 0xFE and 0xFF, so a parent with 254 or
            // more rules gets no plan and is searched.
            if (def->children.empty() || def->children.size() >= RulePlan::kAmbiguous)
                continue;
            auto plan = std::make_unique<RulePlan>();
            plan->owner = def;
            plan->ruleOf.fill(RulePlan::kNone);
            for (const TypeDef *child : StandardTypes()) {
                if (child->IsMessage())
                    continue;
                for (std::size_t r = 0; r < def->children.size(); ++r) {
                    if (!RuleAdmits(def->children[r], *child))
                        continue;
                    uint8_t &slot = plan->ruleOf[child->typeNum];
                    slot = slot == RulePlan::kNone ? static_cast<uint8_t>(r) : RulePlan::kAmbiguous;
                }
            }
            std::size_t n = def->children.size();
            // Filled from the back, with n meaning no further minimum: minimums 1, 0, 1, 0 give 0,
            // 2, 2, 4, 4. Leaving rule 0 for rule 3 reads entry 1 and finds rule 2 unmet.
            plan->nextRequired.assign(n + 1, static_cast<uint8_t>(n));
            for (std::size_t r = n; r-- > 0;)
                plan->nextRequired[r] =
                    def->children[r].min > 0 ? static_cast<uint8_t>(r) : plan->nextRequired[r + 1];
            (def->IsMessage() ? messages : params)[def->typeNum] = std::move(plan);
        }
    }
};

const Plans &AllPlans()
{
    static const Plans plans;
    return plans;
}

} // namespace

const RulePlan *PlanFor(const TypeDef &parent)
{
    if (parent.vendorDefined || parent.typeNum >= 1024)
        return nullptr;
    const Plans &plans = AllPlans();
    const RulePlan *plan = (parent.IsMessage() ? plans.messages : plans.params)[parent.typeNum].get();
    // Only the standard definition itself has this plan.
    return plan && plan->owner == &parent ? plan : nullptr;
}

void RuleCursor::CloseBySearch(std::size_t upTo)
{
    for (std::size_t r = rule_ + 1; r < upTo && !missing_; ++r)
        if (rules_[r].min > 0)
            missing_ = &rules_[r];
}

ResultCode RuleCursor::Search(const TypeDef &child)
{
    for (std::size_t r = rule_; r < rules_.size(); ++r) {
        if (!RuleAdmits(rules_[r], child))
            continue;
        if (r != rule_) {
            // Must run before rule_ and count_ change, because Close judges the rule being left by
            // them.
            Close(r);
            rule_ = r;
            count_ = 0;
        }
        if (++count_ > rules_[r].max)
            return ResultCode::TooManyParameters;
        return ResultCode::Ok;
    }
    outOfOrder_ = false;
    // A match before the current rule means the type came too late; the cursor's position and
    // count stay as they were.
    for (std::size_t r = 0; r < rule_; ++r)
        if (RuleAdmits(rules_[r], child))
            outOfOrder_ = true;
    return ResultCode::UnexpectedParameter;
}

const ChildRule *RuleCursor::Finish()
{
    Close(rules_.size());
    return missing_;
}

} // namespace rfidlink::llrp::detail
