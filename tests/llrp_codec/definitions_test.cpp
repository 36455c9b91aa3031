// The definition tables themselves: well formed, names and numbers unique,
// and every constant leading to its own definition.
#include "llrp/codec/codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rfidlink::llrp {
namespace {

TEST(Definitions, EveryStandardTypeIsWellFormed)
{
    for (const TypeDef *def : StandardTypes()) {
        ErrorDetails error = CheckDefinition(*def);
        EXPECT_TRUE(error.ok()) << error.text;
    }
}

TEST(Definitions, NamesAndNumbersAreUniqueAndConstantsFindTheirType)
{
    // Names share one set across messages and parameters, but numbers are paired with IsMessage(),
    // so a message and a parameter may carry the same number while two messages may not.
    std::set<std::string> names;
    std::set<std::pair<bool, uint16_t>> numbers;
    for (const TypeDef *def : StandardTypes()) {
        EXPECT_TRUE(names.insert(def->name).second) << def->name;
        EXPECT_TRUE(numbers.insert({def->IsMessage(), def->typeNum}).second) << def->name;
        const TypeDef &found = def->IsMessage() ? Definition(static_cast<Msg>(def->typeNum))
                                                : Definition(static_cast<Param>(def->typeNum));
        // Addresses are compared, so this lookup and the one by name must yield the very object in
        // the table, not an equal copy.
        EXPECT_EQ(&found, def) << def->name;
        EXPECT_EQ(TypeRegistry::Standard().FindByName(def->name), def);
        for (const FieldDef &field : def->fields) {
            if (field.kind != FieldKind::Reserved) {
                EXPECT_STRNE(FieldName(field), "") << def->name;
            }
        }
        if (def->response) {
            EXPECT_TRUE(def->response->IsMessage()) << def->name;
        }
    }
    EXPECT_EQ(&Definition(Param::LLRPStatus), &defs::LLRPStatus);
    EXPECT_EQ(Definition(Msg::ADD_ROSPEC).response, &defs::ADD_ROSPEC_RESPONSE);
    // A number without a definition still yields a reference, to a placeholder named "(none)".
    EXPECT_STREQ(Definition(static_cast<Param>(1000)).name, "(none)");
}

TEST(Definitions, EnumerationValuesAreUniqueAndNamed)
{
    // Ids are walked from 1 up to the first definition with a blank name, so enumeration ids must
    // run without gaps for each one to be checked.
    for (unsigned id = 1; EnumDefinition(static_cast<EnumId>(id)).name[0] != '\0'; ++id) {
        const EnumDef &def = EnumDefinition(static_cast<EnumId>(id));
        std::set<uint32_t> values;
        for (const EnumEntry &entry : def.entries)
            EXPECT_TRUE(values.insert(entry.value).second) << def.name << " " << entry.name;
        EXPECT_FALSE(def.entries.empty()) << def.name;
    }
    EXPECT_STREQ(EnumDefinition(EnumId::StatusCode).NameOf(0), "M_Success");
    // An unlisted value gives a null pointer, hence the plain comparison here instead of a string
    // one.
    EXPECT_EQ(EnumDefinition(EnumId::StatusCode).NameOf(12345), nullptr);
}

} // namespace
} // namespace rfidlink::llrp
