// Sub-parameter rule checking shared by the decoder and the encoder.
#include "llrp/codec/rule_cursor.h"

#include "llrp/codec/element_access.h"

namespace rfidlink::llrp::detail {

void RuleCursor::Close(std::size_t upTo)
{
    // Rules rule_ .. upTo-1 receive no more children; the first whose minimum
    // is unmet is remembered and reported at the end, so that an element out
    // of order is named as such rather than as a missing one.
    for (std::size_t r = rule_; r < upTo && !missing_; ++r) {
        uint32_t have = r == rule_ ? count_ : 0;
        if (have < rules_[r].min)
            missing_ = &rules_[r];
    }
}

ResultCode RuleCursor::Accept(const TypeDef &child)
{
    for (std::size_t r = rule_; r < rules_.size(); ++r) {
        if (!RuleAdmits(rules_[r], child))
            continue;
        if (r != rule_) {
            Close(r);
            rule_ = r;
            count_ = 0;
        }
        if (++count_ > rules_[r].max)
            return ResultCode::TooManyParameters;
        return ResultCode::Ok;
    }
    outOfOrder_ = false;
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
