// `config set` reads KEY=VALUE as users type them: every key and value form
// is taken apart into the setting, and mistakes are refused with a message
// that quotes the argument and says what was expected.
#include "config_args.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rfidlink::tool;

// Two tables drive ParseConfigSetting, one from its accepting side and one from its refusing side.
// An accepted row must match in every field of the parsed setting, down to the text as typed; a
// refused row must give a message that opens with the quoted argument and contains the row's
// fragment. The result is tested as a condition before its value or error is used. Rows share no
// state, so their order is free.
TEST(ConfigArgs, GoodSettings)
{
    struct Case {
        const char *text;
        SettingKey key;
        // 0 for keys that carry no number, such as dutycycle and radio; for antenna keys 0 is a
        // typed number and means every antenna.
        uint16_t port;
        uint32_t value;
        // 0 both when no TARI is typed (rfmode=3) and when it is typed as 0 (rfmode=0:0).
        uint32_t tari;
    };
    // 65535 is the largest number taken for an antenna and for a table index. Leading zeros stay
    // decimal: "antenna.01.power=007" gives port 1 and value 7.
    const Case cases[] = {
        {"antenna.1.power=2", SettingKey::AntennaPower, 1, 2, 0},
        {"antenna.0.power=0", SettingKey::AntennaPower, 0, 0, 0},
        {"antenna.4.sensitivity=65535", SettingKey::AntennaSensitivity, 4, 65535, 0},
        {"antenna.65535.frequency=1", SettingKey::AntennaFrequency, 65535, 1, 0},
        {"antenna.2.rfmode=3", SettingKey::AntennaRfMode, 2, 3, 0},
        {"antenna.2.rfmode=3:12500", SettingKey::AntennaRfMode, 2, 3, 12500},
        {"antenna.0.rfmode=0:0", SettingKey::AntennaRfMode, 0, 0, 0},
        {"antenna.3.session=3", SettingKey::AntennaSession, 3, 3, 0},
        {"antenna.1.session=0", SettingKey::AntennaSession, 1, 0, 0},
        {"antenna.1.population=32", SettingKey::AntennaPopulation, 1, 32, 0},
        {"gpo.1=1", SettingKey::Gpo, 1, 1, 0},
        {"gpo.4=0", SettingKey::Gpo, 4, 0, 0},
        {"gpi.2.enabled=1", SettingKey::GpiEnabled, 2, 1, 0},
        {"gpi.1.enabled=0", SettingKey::GpiEnabled, 1, 0, 0},
        {"dutycycle=2", SettingKey::DutyCycle, 0, 2, 0},
        {"radio=on", SettingKey::Radio, 0, 1, 0},
        {"radio=off", SettingKey::Radio, 0, 0, 0},
        {"antenna.01.power=007", SettingKey::AntennaPower, 1, 7, 0},
    };
    for (const Case &c : cases) {
        const auto parsed = ParseConfigSetting(c.text);
        // An ASSERT, because the lines below dereference parsed.value; a refused row ends the
        // test, and later rows do not run.
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error;
        EXPECT_EQ(parsed.value->key, c.key) << c.text;
        EXPECT_EQ(parsed.value->port, c.port) << c.text;
        EXPECT_EQ(parsed.value->value, c.value) << c.text;
        EXPECT_EQ(parsed.value->tari, c.tari) << c.text;
        EXPECT_EQ(parsed.value->text, c.text);
        // A bare number is a table index, so centiDbm must stay empty.
        EXPECT_FALSE(parsed.value->centiDbm) << c.text;
    }
    // A power in dBm, beside the index: the reader's table picks the index.
    const auto dbm = ParseConfigSetting("antenna.2.power=29.5dBm");
    ASSERT_TRUE(dbm) << dbm.error;
    EXPECT_EQ(dbm.value->port, 2);
    // Hundredths of a dBm: 29.5 * 100 = 2950.
    EXPECT_EQ(dbm.value->centiDbm, 2950);
}

TEST(ConfigArgs, BadSettingsSayWhatIsWrong)
{
    struct Case {
        const char *text;
        const char *errorHas;
    };
    // Several rows sit one step past a limit: 65536 no longer fits 16 bits, and 4294967296 is
    // 2^32, which would turn into 0 if cut to 32 bits. Keys and on/off are case-sensitive, and
    // gpo.0 is refused although antenna.0 is accepted.
    const Case cases[] = {
        {"antenna.1.power", "is not KEY=VALUE"},
        {"", "is not KEY=VALUE"},
        {"=1", "unknown key ''"},
        {"antenna.1.gain=3", "unknown key 'antenna.1.gain'"},
        {"antenna.power=3", "unknown key"},
        {"Radio=on", "unknown key 'Radio'"},
        {"gpo=1", "unknown key"},
        {"gpi.1=1", "unknown key 'gpi.1'"},
        {"dutycycle.1=1", "unknown key"},
        {"antenna.x.power=1", "N must be a number from 0 (every antenna)"},
        {"antenna.-1.power=1", "N must be a number"},
        {"antenna.65536.power=1", "N must be a number"},
        {"antenna..power=1", "N must be a number"},
        {"gpo.0=1", "N must be a number from 1"},
        {"gpi.x.enabled=1", "N must be a number from 1"},
        {"antenna.1.power=", "a table index from 0 to 65535"},
        {"antenna.1.power=-1", "a table index"},
        {"antenna.1.power=+1", "a table index"},
        {"antenna.1.power=0x10", "a table index"},
        {"antenna.1.sensitivity=65536", "a table index"},
        {"antenna.1.frequency=1.5", "a table index"},
        {"dutycycle=one", "a table index"},
        {"antenna.1.session=4", "a session from 0 to 3"},
        {"antenna.1.population=70000", "a tag population"},
        {"antenna.1.rfmode=", "INDEX or INDEX:TARI"},
        {"antenna.1.rfmode=1:", "INDEX or INDEX:TARI"},
        {"antenna.1.rfmode=:6250", "INDEX or INDEX:TARI"},
        {"antenna.1.rfmode=1:2:3", "INDEX or INDEX:TARI"},
        {"antenna.1.rfmode=4294967296", "INDEX or INDEX:TARI"},
        {"gpo.1=2", "0 or 1"},
        {"gpo.1=on", "0 or 1"},
        {"gpi.1.enabled=yes", "0 or 1"},
        {"radio=1", "on or off"},
        {"radio=ON", "on or off"},
    };
    for (const Case &c : cases) {
        const auto parsed = ParseConfigSetting(c.text);
        ASSERT_FALSE(parsed) << c.text;
        // rfind with position 0 can match only at the start, so this is a starts-with check; for
        // the empty argument the message must open with ''.
        EXPECT_EQ(parsed.error.rfind("'" + std::string(c.text) + "'", 0), 0u) << parsed.error;
        EXPECT_NE(parsed.error.find(c.errorHas), std::string::npos) << c.text << ": " << parsed.error;
    }
}

} // namespace
