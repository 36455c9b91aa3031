// The text dump: walks the definition tables to print any message.
#include "llrp/codec/text_dump.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace rfidlink::llrp {

namespace {

// Prints an LLRP element as indented text by walking its definition tables, so a new type built
// from known field kinds needs no code here. ToText writes the header line and calls AppendText,
// which starts AppendLevels with the full depth allowance. That function prints fields through
// AppendField, then calls itself for the children. Hex and List format binary and array values.
// Output is appended to the string passed along, and what it already holds is kept.
void Hex(const uint8_t *bytes, std::size_t size, std::string &out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
}

template <class T> void List(const T *values, uint32_t count, bool hex, std::string &out)
{
    out += '[';
    for (uint32_t i = 0; i < count; ++i) {
        // Large enough for any 64-bit value: a 2-character separator, up to 20 digits and the
        // terminator make 23.
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, hex ? "%s0x%" PRIX64 : "%s%" PRIu64, i ? ", " : "",
                      static_cast<uint64_t>(values[i]));
        out += buffer;
    }
    out += ']';
}

void AppendField(const FieldDef &field, const FieldValue &value, std::string &out)
{
    const auto *bytes = static_cast<const uint8_t *>(value.data);
    bool hex = field.format == FieldFormat::Hex;
    char buffer[32];
    switch (field.kind) {
    case FieldKind::S8:
    case FieldKind::S16:
    case FieldKind::S32:
        // The scalar must already be sign-extended to 64 bits: -60 held as plain 0xC4 would print
        // as 196.
        std::snprintf(buffer, sizeof buffer, "%" PRId64, static_cast<int64_t>(value.scalar));
        out += buffer;
        break;
    case FieldKind::U96:
        Hex(bytes, value.count, out);
        break;
    case FieldKind::U1V:
        std::snprintf(buffer, sizeof buffer, "%" PRIu32 " bits ", value.count);
        out += buffer;
        // The count is in bits here and is rounded up to bytes: 12 bits give (12 + 7) / 8 = 2, and
        // 0 bits give 0.
        Hex(bytes, (value.count + 7u) / 8u, out);
        break;
    case FieldKind::Utf8V: {
        // Text comes from the reader: control characters, quotes and
        // backslashes are escaped so that a trace line stays one line and
        // cannot be made to look like another.
        out += '"';
        const auto *text = static_cast<const uint8_t *>(value.data);
        for (uint32_t i = 0; i < value.count; ++i) {
            uint8_t c = text[i];
            // Bytes from 0x80 up pass unchanged, which keeps multi-byte UTF-8 characters whole.
            if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
                static constexpr char kDigits[] = "0123456789ABCDEF";
                out += "\\x";
                out += kDigits[c >> 4];
                out += kDigits[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
        break;
    }
    case FieldKind::BytesToEnd:
        Hex(bytes, value.count, out);
        break;
    case FieldKind::U8V:
        if (hex)
            Hex(bytes, value.count, out);
        else
            List(bytes, value.count, false, out);
        break;
    case FieldKind::U16V:
        List(static_cast<const uint16_t *>(value.data), value.count, hex, out);
        break;
    case FieldKind::U32V:
        List(static_cast<const uint32_t *>(value.data), value.count, hex, out);
        break;
    // Handles the remaining kinds as unsigned scalars. A new kind that keeps its value in data
    // needs its own case.
    default: {
        const EnumDef *enumeration = FieldEnum(field);
        const char *name = enumeration ? enumeration->NameOf(static_cast<uint32_t>(value.scalar)) : nullptr;
        std::snprintf(buffer, sizeof buffer, hex ? "0x%" PRIX64 : "%" PRIu64, value.scalar);
        if (name) {
            out += name;
            out += '(';
            out += buffer;
            out += ')';
        } else {
            out += buffer;
        }
    }
    }
}

// `levels` counts what may still be shown below the element.
void AppendLevels(const Element &element, std::string &out, int depth, std::size_t levels)
{
    const TypeDef &def = element.Def();
    auto indent = [&](int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); };
    auto values = element.Values();
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        // Reserved entries also take up an index in values, so they are skipped here and not
        // removed from the count.
        if (def.fields[i].kind == FieldKind::Reserved)
            continue;
        indent(depth);
        out += FieldName(def.fields[i]);
        out += '=';
        AppendField(def.fields[i], values[i], out);
        out += '\n';
    }
    for (const Element *child = element.FirstChild(); child; child = child->NextSibling()) {
        indent(depth);
        out += child->TypeName();
        // The child is named but not entered, which bounds the recursion; its siblings are still
        // listed.
        if (levels == 0) {
            out += " and what it holds not shown: nested deeper than " + std::to_string(kMaxNestingDepth) +
                   " levels\n";
            continue;
        }
        out += '\n';
        AppendLevels(*child, out, depth + 1, levels - 1);
    }
}

} // namespace

// The depth argument sets the indentation, two spaces per level, and does not reduce the nesting
// allowance.
void AppendText(const Element &element, std::string &out, int depth)
{
    AppendLevels(element, out, depth, kMaxNestingDepth);
}

std::string ToText(const Message &message)
{
    std::string out = message.TypeName();
    out += " id=" + std::to_string(message.Id()) + " version=" + std::to_string(message.Version()) + '\n';
    AppendText(message, out, 1);
    return out;
}

} // namespace rfidlink::llrp
