// Every vendor type survives encode, decode and encode again byte for byte,
// from samples generated out of its definition table, both among the Custom
// extensions of a standard message and in each standard element the table
// names as its host; without the vendor types the same bytes stay generic
// Custom elements and re-encode unchanged.
#include "llrp_vendor/vendor_types.h"
#include "support/llrp_samples.h"

#include "llrp/codec/codec.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>

namespace rfidlink::llrp_vendor {
namespace {

using llrp::Element;
using llrp::ErrorDetails;
using llrp::Message;
using llrp::testing::FillSample;
using llrp::testing::SampleShape;

struct Shape {
    SampleShape shape;
    unsigned variant;
    std::string label;
};

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes{{SampleShape::Minimal, 0, "minimal"}};
    for (unsigned variant = 0; variant < llrp::testing::kSampleVariants; ++variant)
        shapes.push_back({SampleShape::Full, variant, "full " + std::to_string(variant)});
    return shapes;
}

void CollectTypes(const Element &root, std::set<const TypeDef *> &seen)
{
    seen.insert(&root.Def());
    for (const Element &child : root.Children())
        CollectTypes(child, seen);
}

// Encodes, decodes with the vendor types, compares the trees by their text
// form and re-encodes; returns the decoded tree's types.
std::set<const TypeDef *> ExpectRoundTrip(const Message &original, const std::string &label)
{
    std::set<const TypeDef *> seen;
    std::vector<uint8_t> first;
    ErrorDetails encoded = llrp::Encode(original, first);
    EXPECT_TRUE(encoded.ok()) << label << ": " << encoded.text;
    if (!encoded.ok())
        return seen;

    Message decoded;
    ErrorDetails error = llrp::Decode(first, decoded, StandardAndVendorRegistry());
    EXPECT_TRUE(error.ok()) << label << ": " << error.text;
    if (!error.ok())
        return seen;
    EXPECT_EQ(llrp::ToText(decoded), llrp::ToText(original)) << label;
    std::vector<uint8_t> second;
    EXPECT_TRUE(llrp::Encode(decoded, second).ok()) << label;
    EXPECT_EQ(second, first) << label;
    CollectTypes(decoded, seen);

    // A decoder without the vendor types keeps every byte as generic Custom.
    Message generic;
    error = llrp::Decode(first, generic);
    EXPECT_TRUE(error.ok()) << label << " (standard types only): " << error.text;
    std::vector<uint8_t> third;
    EXPECT_TRUE(llrp::Encode(generic, third).ok()) << label;
    EXPECT_EQ(third, first) << label << " (standard types only)";
    return seen;
}

// The shortest chain of standard types from a message down to `host`.
std::vector<const TypeDef *> PathTo(const TypeDef &host)
{
    std::map<const TypeDef *, const TypeDef *> parent;
    std::deque<const TypeDef *> queue;
    for (const TypeDef *def : llrp::StandardTypes())
        if (def->IsMessage()) {
            parent[def] = nullptr;
            queue.push_back(def);
        }
    while (!queue.empty() && !parent.count(&host)) {
        const TypeDef *at = queue.front();
        queue.pop_front();
        for (const llrp::ChildRule &rule : at->children) {
            std::vector<const TypeDef *> next;
            if (rule.type)
                next.push_back(rule.type);
            else
                next.assign(rule.choice->members.begin(), rule.choice->members.end());
            for (const TypeDef *child : next)
                if (!child->IsCustom() && parent.emplace(child, at).second)
                    queue.push_back(child);
        }
    }
    std::vector<const TypeDef *> path;
    for (const TypeDef *at = parent.count(&host) ? &host : nullptr; at; at = parent[at])
        path.insert(path.begin(), at);
    return path;
}

// A minimal message that holds `host`, and the host element in it.
Element *BuildHost(Message &message, const TypeDef &host)
{
    std::vector<const TypeDef *> path = PathTo(host);
    if (path.empty())
        return nullptr;
    message = Message(*path.front(), 77);
    FillSample(message, SampleShape::Minimal, 0);
    Element *at = &message;
    for (std::size_t i = 1; i < path.size(); ++i) {
        Element *child = at->Child(*path[i]);
        if (!child) {
            child = &at->Add(*path[i]);
            FillSample(*child, SampleShape::Minimal, 0);
        }
        at = child;
    }
    return at;
}

TEST(VendorRoundTrip, EveryTypeFromItsTableInEveryShape)
{
    std::set<const TypeDef *> seen;
    for (const VendorTypeEntry &entry : VendorTypes()) {
        const TypeDef &def = *entry.type;
        for (const Shape &shape : Shapes()) {
            std::string label = std::string(def.name) + " " + shape.label;
            Message message;
            if (def.IsMessage()) {
                message = llrp::testing::SampleMessage(def, shape.shape, shape.variant);
            } else {
                // Any vendor parameter is accepted among a standard element's
                // Custom extensions, wherever its own host is.
                message = Message(llrp::defs::SET_READER_CONFIG, 5);
                FillSample(message.Add(def), shape.shape, shape.variant);
            }
            std::set<const TypeDef *> types = ExpectRoundTrip(message, label);
            EXPECT_TRUE(types.count(&def)) << label << " did not decode as its vendor type";
            seen.insert(types.begin(), types.end());
        }
    }
    // The full samples reach every sub-parameter, so nested vendor types
    // decode as themselves too.
    for (const VendorTypeEntry &entry : VendorTypes())
        EXPECT_TRUE(seen.count(entry.type)) << entry.type->name << " never appeared decoded";
}

TEST(VendorRoundTrip, EveryParameterInEachStandardHostItNames)
{
    for (const VendorTypeEntry &entry : VendorTypes()) {
        for (const TypeDef *host : entry.carriedIn) {
            std::string label = std::string(entry.type->name) + " in " + host->name;
            for (const Shape &shape : Shapes()) {
                Message message;
                Element *at = BuildHost(message, *host);
                ASSERT_NE(at, nullptr) << label << ": no message reaches the host";
                FillSample(at->Add(*entry.type), shape.shape, shape.variant);
                std::set<const TypeDef *> types = ExpectRoundTrip(message, label + " " + shape.label);
                EXPECT_TRUE(types.count(entry.type)) << label;
            }
        }
    }
}

} // namespace
} // namespace rfidlink::llrp_vendor
