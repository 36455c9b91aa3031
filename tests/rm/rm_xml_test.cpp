// The RM XML protocol: request envelopes as sent, replies as read, the
// statuses replies map to, and replies built to hurt the parser.
#include "rm/rm_xml_reply.h"
#include "rm/rm_xml_request.h"
#include "rm/rm_xml_result.h"

#include <rfidlink/status.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace rfidlink::rm;
using rfidlink::log::CErrorManager;

// The request tests compare whole bodies with expected strings and also feed one back through the
// reply parser. The reply tests follow the way from raw text through CRmXmlReply, which keeps a
// state, to ProcessResponse, which returns a status and records the detail in a CErrorManager.
// Paths into a document use two fixed prefixes, g1 for the standard vocabulary and g3 for the
// vendor's, whatever prefixes the document itself declares. Text that cannot be parsed yields no
// values and counts as a success, unless it was refused for its size.
const std::string kStandardRoot =
    R"(<?xml version="1.0"?><rm:command xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
    R"(xmlns:rm="urn:epcglobal:rm:xsd:1" xmlns:epcglobal="urn:epcglobal:xsd:1")";
// Kept apart from the root because a request with a vendor command has one more namespace
// declaration between the two. The bracket that closes the root tag is in this part.
const std::string kSchemaLocation = R"( xsi:schemaLocation="urn:epcglobal:rm:xsd:1 /Data/RmCommand.xsd">)";
// Unlike the standard root, this one states its encoding, always declares the vendor namespace and
// names no schema.
const std::string kVendorRoot =
    R"(<?xml version="1.0" encoding="UTF-8"?><rm:command xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
    R"(xmlns:rm="urn:epcglobal:rm:xsd:1" xmlns:epcglobal="urn:epcglobal:xsd:1" )"
    R"(xmlns:quonrm="urn:quonrfid:rm:xsd:1">)";

// A caller text with markup characters, quotes, non-ASCII and a line break.
const std::string kHostileText = "a<b>&c\"d'e \xC3\xA9\xE2\x82\xAC\nf";

// Returns the finished body. A function that returns a value cannot use ASSERT, so a refused build
// is recorded with the name of the element and the test goes on with whatever the body holds.
std::string Standard(uint32_t id, RmTarget target, std::string_view name,
                     std::span<const RmXmlCommand> commands)
{
    std::string body;
    const RmXmlBuildResult result = BuildStandardRequest(id, target, name, commands, body);
    EXPECT_EQ(result.status, RFID_API_SUCCESS) << result.element;
    return body;
}

// The session has three cases: nullopt leaves the sessionID element out, an empty string writes it
// as an empty element, and any other text becomes its content.
std::string Vendor(uint32_t id, RmTarget target, std::string_view name,
                   std::optional<std::string_view> session, std::span<const RmXmlCommand> commands)
{
    std::string body;
    const RmXmlBuildResult result = BuildVendorRequest(id, target, name, session, commands, body);
    EXPECT_EQ(result.status, RFID_API_SUCCESS) << result.element;
    return body;
}

TEST(RmXmlRequest, EnvelopesAreWrittenAsTheReaderExpects)
{
    const RmXmlArgument status[] = {{"status", "UP"}};
    const RmXmlArgument login[] = {
        {"username", kHostileText}, {"password", "s3cret"}, {"forceLogin", RmXmlBool(true)}};
    // RmXmlBool turns a flag into the words true and false, as the expected forceLogin and
    // successCount elements show.
    const RmXmlArgument success[] = {{"successCount", RmXmlBool(false)}};
    const RmXmlArgument description[] = {{"description", "Dock 4"}};
    const RmXmlArgument name[] = {{"name", "North"}};
    const RmXmlCommand getDescription[] = {{RmVocabulary::Rm, "getDescription"}};
    const RmXmlCommand setAdminStatus[] = {{RmVocabulary::Rm, "setAdminStatus", status}};
    const RmXmlCommand getIdentCount[] = {{RmVocabulary::Rm, "getIdentificationCount"}};
    // One command of each vocabulary. In the standard form this is what adds the vendor namespace
    // to the root, and each command and its arguments carry the prefix of their own vocabulary.
    const RmXmlCommand setInfo[] = {{RmVocabulary::Rm, "setDescription", description},
                                    {RmVocabulary::QuonRm, "setName", name}};
    const RmXmlCommand doLogin[] = {{RmVocabulary::QuonRm, "doLogin", login}};
    const RmXmlCommand progress[] = {{RmVocabulary::QuonRm, "getFirmwareUpdateProgress"}};
    const RmXmlCommand counts[] = {{RmVocabulary::QuonRm, "getGen2OptionalOperCounts", success}};

    // The bodies are built while this table is set up, so a refused build is reported without the
    // row's name. Nesting is shown by blanks alone, two for each level. The two forms escape
    // differently: the standard one writes non-ASCII characters as references, such as &#xE9;,
    // while the vendor one keeps them as UTF-8 bytes. Both write a line break as &#10; and leave
    // quotes as they are.
    const struct {
        const char *what;
        std::string body;
        std::string expected;
    } rows[] = {
        {"standard, reader device", Standard(100, RmTarget::ReaderDevice, "", getDescription),
         kStandardRoot + kSchemaLocation +
             "  <rm:id>100</rm:id>  <rm:targetName/>  <rm:readerDevice>    <rm:getDescription/>  "
             "</rm:readerDevice></rm:command>"},
        {"standard, read point", Standard(703, RmTarget::ReadPoint, "Read Point 2", setAdminStatus),
         kStandardRoot + kSchemaLocation +
             "  <rm:id>703</rm:id>  <rm:targetName>Read Point 2</rm:targetName>  <rm:readPoint>    "
             "<rm:setAdminStatus>      <rm:status>UP</rm:status>    </rm:setAdminStatus>  </rm:readPoint>"
             "</rm:command>"},
        {"standard, antenna read point",
         Standard(102, RmTarget::AntennaReadPoint, "Read Point 1", getIdentCount),
         kStandardRoot + kSchemaLocation +
             "  <rm:id>102</rm:id>  <rm:targetName>Read Point 1</rm:targetName>  <rm:antennaReadPoint>    "
             "<rm:getIdentificationCount/>  </rm:antennaReadPoint></rm:command>"},
        {"standard with a vendor command", Standard(100, RmTarget::ReaderDevice, "", setInfo),
         kStandardRoot + R"( xmlns:quonrm="urn:quonrfid:rm:xsd:1")" + kSchemaLocation +
             "  <rm:id>100</rm:id>  <rm:targetName/>  <rm:readerDevice>    <rm:setDescription>      "
             "<rm:description>Dock 4</rm:description>    </rm:setDescription>    <quonrm:setName>      "
             "<quonrm:name>North</quonrm:name>    </quonrm:setName>  </rm:readerDevice></rm:command>"},
        {"standard, caller text escaped (non-ASCII as references)",
         Standard(703, RmTarget::ReadPoint, kHostileText, getDescription),
         kStandardRoot + kSchemaLocation +
             "  <rm:id>703</rm:id>  <rm:targetName>a&lt;b&gt;&amp;c\"d'e "
             "&#xE9;&#x20AC;&#10;f</rm:targetName>  "
             "<rm:readPoint>    <rm:getDescription/>  </rm:readPoint></rm:command>"},
        {"vendor with session, caller text escaped", Vendor(104, RmTarget::ReaderDevice, "", "", doLogin),
         kVendorRoot +
             "  <rm:id>104</rm:id>  <rm:targetName/>  <quonrm:readerDevice>    <quonrm:sessionID/>    "
             "<quonrm:doLogin>      <quonrm:username>a&lt;b&gt;&amp;c\"d'e \xC3\xA9\xE2\x82\xAC&#10;f"
             "</quonrm:username>      <quonrm:password>s3cret</quonrm:password>      "
             "<quonrm:forceLogin>true</quonrm:forceLogin>    </quonrm:doLogin>  </quonrm:readerDevice>"
             "</rm:command>"},
        {"vendor without session", Vendor(104, RmTarget::ReaderDevice, "", std::nullopt, progress),
         kVendorRoot + "  <rm:id>104</rm:id>  <rm:targetName/>  <quonrm:readerDevice>    "
                       "<quonrm:getFirmwareUpdateProgress/>  </quonrm:readerDevice></rm:command>"},
        {"vendor, antenna read point",
         Vendor(104, RmTarget::AntennaReadPoint, "Read Point 1", "S-1&2", counts),
         kVendorRoot +
             "  <rm:id>104</rm:id>  <rm:targetName>Read Point 1</rm:targetName>  <quonrm:antennaReadPoint>   "
             " "
             "<quonrm:sessionID>S-1&amp;2</quonrm:sessionID>    <quonrm:getGen2OptionalOperCounts>      "
             "<quonrm:successCount>false</quonrm:successCount>    </quonrm:getGen2OptionalOperCounts>  "
             "</quonrm:antennaReadPoint></rm:command>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.body, row.expected);
        // The expected bodies are a single line. A line break in a caller's text must therefore
        // have become a reference and not have been copied through.
        EXPECT_EQ(row.body.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(RmXmlRequest, CallerTextComesBackUnchangedWhenTheReaderParsesIt)
{
    // The second text has carriage returns on purpose. An XML parser turns a raw \r\n into \n, so
    // the text comes back unchanged only if the builder writes \r as a reference.
    const RmXmlArgument arguments[] = {{"ProfileName", kHostileText},
                                       {"ProfileData", "<a>\r\n  <b/>\r\n</a>\n"}};
    const RmXmlCommand commands[] = {{RmVocabulary::QuonRm, "importProfileToReader", arguments}};
    // The reply class reads the request here, since it accepts any root element and the paths name
    // g1:command. The same difficult text also serves as target name and session, so all places
    // that take caller text are covered.
    const CRmXmlReply parsed(Vendor(826, RmTarget::ReaderDevice, kHostileText, kHostileText, commands));
    ASSERT_EQ(parsed.State(), RmReplyState::Parsed);

    // The target name belongs to the standard vocabulary even in a vendor request, hence g1;
    // everything from readerDevice down is g3.
    const struct {
        RmXmlPath path;
        std::string expected;
    } rows[] = {
        {{"g1:command", "g1:targetName"}, kHostileText},
        {{"g1:command", "g3:readerDevice", "g3:sessionID"}, kHostileText},
        {{"g1:command", "g3:readerDevice", "g3:importProfileToReader", "g3:ProfileName"}, kHostileText},
        {{"g1:command", "g3:readerDevice", "g3:importProfileToReader", "g3:ProfileData"},
         "<a>\r\n  <b/>\r\n</a>\n"},
    };
    for (const auto &row : rows) {
        std::string text;
        EXPECT_TRUE(parsed.ReadValue(row.path, text));
        EXPECT_EQ(text, row.expected);
    }
}

TEST(RmXmlRequest, TextsAndNamesXmlCannotHoldAreRefusedWithoutShowingTheText)
{
    // C3 must be followed by a continuation byte, which the bracket is not, and ED A0 80 would be
    // the surrogate U+D800. The result names the element and not its value, so a password does not
    // reach a message. The text of the last row is valid; it is refused because the vendor form is
    // not written for a read point, and the target's element is named instead.
    const struct {
        const char *what;
        RmTarget target;
        std::string_view element;
        // The row with a NUL gives its length, 4, because a view made from the literal alone would
        // end before the NUL and be accepted as pw.
        std::string_view value;
        const char *refused;
    } rows[] = {
        {"invalid UTF-8", RmTarget::ReaderDevice, "password", "pw\xC3(", "password"},
        {"an encoded surrogate", RmTarget::ReaderDevice, "password", "pw\xED\xA0\x80", "password"},
        {"a control character", RmTarget::ReaderDevice, "password", "pw\x01", "password"},
        {"a NUL", RmTarget::ReaderDevice, "password", std::string_view("pw\0x", 4), "password"},
        {"an element name that is no XML name", RmTarget::ReaderDevice, "pass word", "pw", "pass word"},
        {"markup in an element name", RmTarget::ReaderDevice, "a><b", "pw", "a><b"},
        {"a read point in the vendor form", RmTarget::ReadPoint, "password", "pw", "quonrm:readPoint"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const RmXmlArgument arguments[] = {{row.element, row.value}};
        const RmXmlCommand commands[] = {{RmVocabulary::QuonRm, "setFirmwareUpdateParams", arguments}};
        // The preset text shows that a refused build leaves the caller's string alone and does not
        // leave half a request in it.
        std::string body = "unchanged";
        const RmXmlBuildResult result = BuildVendorRequest(806, row.target, "", "S", commands, body);
        EXPECT_EQ(result.status, RFID_API_PARAM_ERROR);
        EXPECT_EQ(result.element, row.refused);
        EXPECT_EQ(body, "unchanged");
    }
}

// A reply of the reader family, with prefixes of its own choosing.
const std::string kReply = R"(<?xml version="1.0" encoding="UTF-8"?>
<r:reply xmlns:r="urn:epcglobal:rm:xsd:1" xmlns:v="urn:quonrfid:rm:xsd:1">
  <r:resultCode> 0 </r:resultCode>
  <v:readerDevice>
    <v:doLogin><v:sessionID>SID-42</v:sessionID></v:doLogin>
    <v:getName><v:returnValue>Caf&#xE9; &lt;North&gt;</v:returnValue></v:getName>
    <v:getReaderProfileList><v:returnValue><v:list>
      <v:value>Default</v:value><v:value>Dock &amp; Door</v:value><v:value></v:value>
    </v:list></v:returnValue></v:getReaderProfileList>
    <v:exportProfileFromReader><v:returnValue><![CDATA[<profile a="1">&x;</profile>]]></v:returnValue>
    </v:exportProfileFromReader>
  </v:readerDevice>
</r:reply>)";

TEST(RmXmlReply, ValuesListsAndNumbersAreReadThroughTheReplyPrefixes)
{
    const CRmXmlReply reply(kReply);
    ASSERT_EQ(reply.State(), RmReplyState::Parsed);

    // The reply declares r and v, yet the paths use g1 and g3: names are matched by namespace and
    // not by the prefix in the text. References are resolved in ordinary text, but inside CDATA
    // &x; stays as written. A path that matches several elements gives the first, here Default out
    // of three values.
    const struct {
        RmXmlPath path;
        bool found;
        std::wstring expected;
    } values[] = {
        {{"g1:reply", "g3:readerDevice", "g3:doLogin", "g3:sessionID"}, true, L"SID-42"},
        {{"g1:reply", "g3:readerDevice", "g3:getName", "g3:returnValue"}, true, L"Caf\u00E9 <North>"},
        {{"g1:reply", "g3:readerDevice", "g3:exportProfileFromReader", "g3:returnValue"},
         true,
         L"<profile a=\"1\">&x;</profile>"},
        {{"g1:reply", "g3:readerDevice", "g3:getReaderProfileList", "g3:returnValue", "g3:list", "g3:value"},
         true,
         L"Default"},
        {{"g1:reply", "g1:readerDevice", "g1:doLogin", "g1:sessionID"}, false, L""}, // wrong vocabulary
        {{"g1:reply", "g3:readerDevice", "g3:doLogout"}, false, L""},
        {{"g1:reply", "g3:readerDevice | //g3:getName"}, false, L""}, // no XPath beyond element names
        {{"r:reply"}, false, L""},                                    // only g1 and g3 are bound
    };
    for (const auto &row : values) {
        // Starts with old text to show that a read which finds nothing also empties the buffer, so
        // a caller who ignores the result does not see a stale value.
        wchar_t text[MAX_PATH] = L"stale";
        EXPECT_EQ(reply.ReadValue(row.path, text, MAX_PATH), row.found);
        EXPECT_EQ(std::wstring(text), row.expected);
    }

    // The limit counts characters of text without a terminator, unlike the size given to
    // ReadValue, hence MAX_PATH - 1. The empty third value stays in the list, so positions match
    // those in the reply.
    EXPECT_EQ(reply.ReadList({"g1:reply", "g3:readerDevice", "g3:getReaderProfileList", "g3:returnValue",
                              "g3:list", "g3:value"},
                             MAX_PATH - 1),
              (std::vector<std::wstring>{L"Default", L"Dock & Door", L""}));
    EXPECT_TRUE(reply.ReadList({"g1:reply", "g3:nothing"}, MAX_PATH - 1).empty());

    // The element holds a 0 with blanks around it, which are skipped. Starting at -1 shows that
    // the 0 was really read.
    long long code = -1;
    EXPECT_TRUE(reply.ReadNumber({"g1:reply", "g1:resultCode"}, code));
    EXPECT_EQ(code, 0);
    // SID-42 is present but is not a number, so the read fails just as it does for a missing
    // element.
    EXPECT_FALSE(reply.ReadNumber({"g1:reply", "g3:readerDevice", "g3:doLogin", "g3:sessionID"}, code));
}

TEST(RmXmlReply, ReaderTextIsCutToTheCallersBuffer)
{
    const std::string longName(5000, 'n');
    const CRmXmlReply reply(R"(<r:reply xmlns:r="urn:epcglobal:rm:xsd:1"><r:name>)" + longName +
                            "</r:name><r:wide>\xC3\xA9\xC3\xA9\xC3\xA9</r:wide></r:reply>");
    wchar_t text[MAX_PATH];
    // A text that is too long is cut and still counts as found: of 5000 characters MAX_PATH - 1
    // remain, and the last place holds the terminator.
    EXPECT_TRUE(reply.ReadValue({"g1:reply", "g1:name"}, text, MAX_PATH));
    EXPECT_EQ(std::wstring(text), std::wstring(MAX_PATH - 1, L'n'));

    // Room for two characters and the terminator, so the third é is dropped.
    wchar_t small[3];
    EXPECT_TRUE(reply.ReadValue({"g1:reply", "g1:wide"}, small, 3));
    EXPECT_EQ(std::wstring(small), L"\u00E9\u00E9");

    std::string narrow;
    // This form counts bytes. Each é takes two, so 3 bytes hold one whole é and the odd byte is
    // left unused.
    EXPECT_TRUE(reply.ReadValue({"g1:reply", "g1:wide"}, narrow, 3)); // never half a character
    EXPECT_EQ(narrow, "\xC3\xA9");
    // Entries of a list are cut as well, here from 5000 characters to 10.
    EXPECT_EQ(reply.ReadList({"g1:reply", "g1:name"}, 10), std::vector<std::wstring>{std::wstring(10, L'n')});
}

// Builds successful replies too, with result code 0 and an empty error part. Both arguments are
// inserted as they stand, so a caller can bring in markup or entity references and must escape
// what is meant as plain text.
std::string ErrorReply(const std::string &resultCode, const std::string &error)
{
    return R"(<g1:reply xmlns:g1="urn:epcglobal:rm:xsd:1" xmlns:g3="urn:quonrfid:rm:xsd:1"><g1:resultCode>)" +
           resultCode + "</g1:resultCode>" + error + "</g1:reply>";
}
// The custom code is an element of the vendor vocabulary inside an error element of the standard
// one. A row below uses the wrong vocabulary for it, and the code is then not seen.
std::string Custom(const std::string &code, const std::string &description = "Busy")
{
    return "<g1:error><g1:description>" + description + "</g1:description><g3:customErrorCode>" + code +
           "</g3:customErrorCode></g1:error>";
}

ERROR_INFO LastError(const CErrorManager &errors)
{
    ERROR_INFO info{};
    errors.GetLastErrorInfo(info);
    return info;
}

TEST(RmXmlResult, ResultAndCustomCodesMapToTheirStatusAndText)
{
    // The custom code matters only under result code 65535. There 499 is a time-out, 3000 and 3001
    // are successes, and 2999 is still a failure. Under result code 7 the same 499 is an ordinary
    // failure. Replies that are empty, are not XML or have no readable result code count as
    // successes, even when an error element is present. The detail of a failure is built from the
    // result code and the description, and the description may be empty.
    const struct {
        const char *what;
        std::string reply;
        // Becomes rules.tolerateError116, which turns custom code 116 alone into a success.
        bool tolerate116;
        RFID_STATUS expected;
        std::wstring detail; // recorded with `expected`; none recorded for a success
    } rows[] = {
        {"empty", "", false, RFID_API_SUCCESS, L""},
        {"not XML", "Service Unavailable", false, RFID_API_SUCCESS, L""},
        {"result 0 alone", ErrorReply("0", ""), false, RFID_API_SUCCESS, L""},
        {"no result code", R"(<g1:reply xmlns:g1="urn:epcglobal:rm:xsd:1"/>)", false, RFID_API_SUCCESS, L""},
        {"unreadable result code", ErrorReply("OK", Custom("1")), false, RFID_API_SUCCESS, L""},
        {"timeout", ErrorReply("65535", Custom("499")), false, RFID_API_COMMAND_TIMEOUT,
         L"Timeout Waiting for Response"},
        {"116 while saving", ErrorReply("65535", Custom("116")), true, RFID_API_SUCCESS, L""},
        {"116 otherwise", ErrorReply("65535", Custom("116", "No change")), false, RFID_API_RM_COMMAND_FAILED,
         L"Error Code: 65535, Error Description: No change"},
        {"tolerance is for 116 only", ErrorReply("65535", Custom("117")), true, RFID_API_RM_COMMAND_FAILED,
         L"Error Code: 65535, Error Description: Busy"},
        {"custom 2999", ErrorReply("65535", Custom("2999", "Caf&#xE9; &lt;x&gt;")), false,
         RFID_API_RM_COMMAND_FAILED, L"Error Code: 65535, Error Description: Caf\u00E9 <x>"},
        {"custom 3000", ErrorReply("65535", Custom("3000")), false, RFID_API_SUCCESS, L""},
        {"custom 3001", ErrorReply("65535", Custom("3001")), false, RFID_API_SUCCESS, L""},
        {"no custom code", ErrorReply("65535", "<g1:error><g1:description>Gone</g1:description></g1:error>"),
         false, RFID_API_RM_COMMAND_FAILED, L"Error Code: 65535, Error Description: Gone"},
        {"custom code outside the vendor vocabulary",
         ErrorReply("65535", "<g1:error><g1:description>X</g1:description><g1:customErrorCode>499"
                             "</g1:customErrorCode></g1:error>"),
         false, RFID_API_RM_COMMAND_FAILED, L"Error Code: 65535, Error Description: X"},
        {"other result code", ErrorReply("7", Custom("499", "Bad target")), false, RFID_API_RM_COMMAND_FAILED,
         L"Error Code: 7, Error Description: Bad target"},
        {"other result code, no error", ErrorReply("12", ""), false, RFID_API_RM_COMMAND_FAILED,
         L"Error Code: 12, Error Description: "},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // A new manager for each row, so a detail cannot be left over from the row before.
        CErrorManager errors;
        RmResponseRules rules;
        rules.tolerateError116 = row.tolerate116;
        EXPECT_EQ(ProcessResponse(CRmXmlReply(row.reply), errors, rules), row.expected);
        const ERROR_INFO info = LastError(errors);
        // The recorded status must match the returned one for a success as well, where the message
        // is empty.
        EXPECT_EQ(info.statusCode, row.expected);
        EXPECT_EQ(std::wstring(info.vendorMessage), row.detail);
    }
}

TEST(RmXmlResult, OnlyASuccessfulReplyRunsThePendingReadingAndItsStatusIsTheResult)
{
    // Custom code 3001 returns a success but does not run the reading: only result code 0 does.
    const struct {
        std::string reply;
        int calls;
        RFID_STATUS expected;
    } rows[] = {
        {ErrorReply("0", ""), 1, RFID_API_GET_CONFIG_FAILED},
        {ErrorReply("65535", Custom("3001")), 0, RFID_API_SUCCESS},
        {ErrorReply("65535", Custom("5")), 0, RFID_API_RM_COMMAND_FAILED},
    };
    for (const auto &row : rows) {
        CErrorManager errors;
        int calls = 0;
        RmResponseRules rules;
        // The reading returns a failure although the reply is a success. If ProcessResponse
        // dropped that value, the first row would get RFID_API_SUCCESS instead.
        rules.pendingReading = [&calls](const CRmXmlReply &reply) {
            ++calls;
            EXPECT_EQ(reply.State(), RmReplyState::Parsed);
            return RFID_API_GET_CONFIG_FAILED;
        };
        EXPECT_EQ(ProcessResponse(CRmXmlReply(row.reply), errors, rules), row.expected);
        EXPECT_EQ(calls, row.calls);
    }
}

// Each of the nine levels refers ten times to the one below it, so l1 stands for 10 copies of lol
// and l9 for 10 to the power of 9, about 3 GB of text from a very small document.
std::string BillionLaughs()
{
    std::string doc = R"(<?xml version="1.0"?><!DOCTYPE g1:reply [<!ENTITY l0 "lol">)";
    for (int i = 1; i <= 9; ++i) {
        doc += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            doc += "&l" + std::to_string(i - 1) + ";";
        }
        doc += "\">";
    }
    // The top entity is used in the description, the text that ProcessResponse copies into the
    // recorded detail.
    return doc + "]>" + ErrorReply("65535", Custom("1", "&l9;"));
}

TEST(RmXmlHostile, EntitiesAreNeverExpandedOrLoaded)
{
    // The first four rows point to a local file, through an entity, an external DTD, a parameter
    // entity and an XInclude element. The last one needs no file and grows only by expansion.
    const struct {
        const char *what;
        std::string reply;
    } rows[] = {
        {"external entity",
         R"(<?xml version="1.0"?><!DOCTYPE g1:reply [<!ENTITY x SYSTEM "file:///etc/passwd">]>)" +
             ErrorReply("65535", Custom("1", "&x;"))},
        {"external DTD", R"(<?xml version="1.0"?><!DOCTYPE g1:reply SYSTEM "file:///etc/passwd">)" +
                             ErrorReply("65535", Custom("1", "pw"))},
        {"parameter entity",
         R"(<?xml version="1.0"?><!DOCTYPE g1:reply [<!ENTITY % p SYSTEM "file:///etc/passwd"> %p;]>)" +
             ErrorReply("65535", Custom("1", "pw"))},
        {"XInclude",
         ErrorReply("65535", R"(<g1:error><g1:description><xi:include )"
                             R"(xmlns:xi="http://www.w3.org/2001/XInclude" href="file:///etc/passwd" )"
                             R"(parse="text"/></g1:description><g3:customErrorCode>1)"
                             R"(</g3:customErrorCode></g1:error>)")},
        {"billion laughs", BillionLaughs()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const CRmXmlReply reply(row.reply);
        std::string description;
        // The result is ignored on purpose. The parser may refuse the document or leave the
        // reference out, and both are accepted as long as no foreign text arrives.
        reply.ReadValue({"g1:reply", "g1:error", "g1:description"}, description);
        // A Unix password file has an entry for root, so that word would show that the file was
        // read. The word lol would show that an entity was expanded.
        EXPECT_EQ(description.find("root"), std::string::npos);
        EXPECT_EQ(description.find("lol"), std::string::npos);

        CErrorManager errors;
        // Goes the same way as a caller would: the detail comes from the description, so it must
        // be free of the same words.
        const RFID_STATUS status = ProcessResponse(reply, errors);
        const std::wstring detail = LastError(errors).vendorMessage;
        EXPECT_EQ(detail.find(L"root"), std::wstring::npos);
        EXPECT_EQ(detail.find(L"lol"), std::wstring::npos);
        // Either state is allowed, but the status has to follow from it: a parsed reply still
        // reports its custom code 1 as a failure, and one that was refused counts as a success.
        if (reply.State() == RmReplyState::Parsed) {
            EXPECT_EQ(status, RFID_API_RM_COMMAND_FAILED); // the error reply is still read
        } else {
            EXPECT_EQ(status, RFID_API_SUCCESS);
        }
    }
}

TEST(RmXmlHostile, RepliesTooLargeTooDeepOrMalformedHoldNoValue)
{
    // The first 100 characters end just inside the closing tag of resultCode. The code 65535 is
    // there in full, but a document that breaks off must not give it out.
    const std::string head = ErrorReply("65535", Custom("1")).substr(0, 100);
    // Adds blanks just before the closing root tag, so the reply stays well-formed and only its
    // size changes. The size asked for must not be below that of the plain reply, because the
    // difference is unsigned.
    auto padded = [](std::size_t size) {
        std::string text = ErrorReply("65535", Custom("1"));
        text.insert(text.size() - std::string("</g1:reply>").size(), size - text.size(), ' ');
        return text;
    };
    // 5000 elements, each inside the one before and all closed properly, so depth is the only
    // reason to refuse them.
    std::string deep;
    for (int i = 0; i < 5000; ++i) {
        deep += "<g1:e>";
    }
    for (int i = 0; i < 5000; ++i) {
        deep += "</g1:e>";
    }
    // The size limit is inclusive: a reply of kMaxReplyBytes is parsed, and one byte more gives
    // TooLarge. That state is reported as a failure, while NotXml counts as a success. The binary
    // row gives its length because it begins with a NUL, which would otherwise end the string at
    // once.
    const struct {
        const char *what;
        std::string reply;
        RmReplyState state;
        RFID_STATUS status;
    } rows[] = {
        {"at the size limit", padded(kMaxReplyBytes), RmReplyState::Parsed, RFID_API_RM_COMMAND_FAILED},
        {"above the size limit", padded(kMaxReplyBytes + 1), RmReplyState::TooLarge,
         RFID_API_RM_COMMAND_FAILED},
        {"deeper than the parser allows", ErrorReply("65535", Custom("1") + deep), RmReplyState::NotXml,
         RFID_API_SUCCESS},
        {"cut short", head, RmReplyState::NotXml, RFID_API_SUCCESS},
        {"not well-formed", ErrorReply("65535", Custom("1") + "<g1:x></g1:y>"), RmReplyState::NotXml,
         RFID_API_SUCCESS},
        {"two roots", ErrorReply("65535", Custom("1")) + "<x/>", RmReplyState::NotXml, RFID_API_SUCCESS},
        {"binary", std::string("\x00\xFF\xFE<", 4), RmReplyState::NotXml, RFID_API_SUCCESS},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const CRmXmlReply reply(row.reply);
        EXPECT_EQ(reply.State(), row.state);
        CErrorManager errors;
        EXPECT_EQ(ProcessResponse(reply, errors), row.status);
        // Several of these texts have a readable result code ahead of the point where they go
        // wrong. Neither a value nor a list may come from such a part.
        if (row.state != RmReplyState::Parsed) {
            std::string text;
            EXPECT_FALSE(reply.ReadValue({"g1:reply", "g1:resultCode"}, text));
            EXPECT_TRUE(reply.ReadList({"g1:reply", "g1:resultCode"}, MAX_PATH - 1).empty());
        }
    }
}

} // namespace
