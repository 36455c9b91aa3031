// Codec-internal access to the object model: building elements in a message's
// arena without the checks meant for callers (the decoder checks the wire
// form itself, against the same definitions).
#pragma once

#include "llrp/codec/element.h"

#include <cstring>
#include <new>

namespace rfidlink::llrp::detail {

// The empty type of a message that holds nothing yet, and of unknown constants.
extern const TypeDef kNoType;

struct ElementAccess {
    static Element *New(Arena &arena, const TypeDef &def)
    {
        // The element and its field values in one block, values behind it.
        static_assert(sizeof(Element) % alignof(FieldValue) == 0);
        std::size_t n = def.fields.size();
        void *place = arena.Allocate(sizeof(Element) + n * sizeof(FieldValue), alignof(Element));
        auto *values =
            n ? reinterpret_cast<FieldValue *>(static_cast<std::byte *>(place) + sizeof(Element)) : nullptr;
        for (std::size_t i = 0; i < n; ++i) {
            values[i].scalar = 0;
            values[i].count = 0;
        }
        // Placement into the arena: the message, not this pointer, owns it.
        return ::new (place) Element(def, &arena, values);
    }
    static FieldValue *Values(Element &element) { return element.values_; }
    static void Append(Element &parent, Element &child)
    {
        if (parent.last_)
            parent.last_->next_ = &child;
        else
            parent.first_ = &child;
        parent.last_ = &child;
    }
    static Arena &ArenaOf(Element &element) { return *element.arena_; }
    static void Reset(Message &message, const TypeDef &def) { message.Reset(def); }
};

// Whether a parent's rules allow a child of this type anywhere.
bool AllowsChild(const TypeDef &parent, const TypeDef &child);
// Whether one rule admits a child type (a Custom rule admits every Custom).
bool RuleAdmits(const ChildRule &rule, const TypeDef &child);

} // namespace rfidlink::llrp::detail
