// Whether the embedded engine's firebird.conf shares database files between
// processes (then every process must use one lock folder).

#include "platform/CartellePrivate.h"

#include <gtest/gtest.h>

using namespace vardof;

namespace {

// Pairs a firebird.conf text with whether modalitaCondivisa must report a mode where database
// files are shared between processes.
struct ConfCase
{
    const char *label;
    const char *conf;
    bool condivisa;
};

void PrintTo(const ConfCase &c, std::ostream *os)
{
    *os << c.label;
}

class ModalitaMotore : public ::testing::TestWithParam<ConfCase>
{ };

TEST_P(ModalitaMotore, sharedOnlyInTheSharedModes)
{
    EXPECT_EQ(platform::modalitaCondivisa(QByteArray(GetParam().conf)), GetParam().condivisa);
}

// SuperClassic or ThreadedShared and Classic or MultiProcess count as shared. Key and value match
// regardless of case and blanks, and a trailing # note and \r are ignored. The last ServerMode
// line wins, a commented or missing setting means Super, and another key with a shared value is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Casi, ModalitaMotore,
    ::testing::Values(ConfCase{"empty: the default, Super", "", false},
                      ConfCase{"only commented out", "#ServerMode = Classic\n", false},
                      ConfCase{"Super", "ServerMode = Super\n", false},
                      ConfCase{"ThreadedDedicated, Super's other name", "ServerMode=ThreadedDedicated\n", false},
                      ConfCase{"SuperClassic", "ServerMode = SuperClassic\n", true},
                      ConfCase{"Classic, case and blanks", "  servermode   =   classic  \r\n", true},
                      ConfCase{"MultiProcess, Classic's other name", "ServerMode = MultiProcess # note\n", true},
                      ConfCase{"ThreadedShared, SuperClassic's other name", "ServerMode = ThreadedShared\n", true},
                      ConfCase{"the last setting counts", "ServerMode = Classic\nServerMode = Super\n", false},
                      ConfCase{"another key", "RemoteServiceName = Classic\n", false}));

TEST(CartellaBlocchi, theVariableWhenSetElseFirebirdsDefault)
{
    // The test process's FIREBIRD_LOCK is saved first, because the test overwrites it and then
    // unsets it.
    const QByteArray prima = qgetenv("FIREBIRD_LOCK");
    qputenv("FIREBIRD_LOCK", "/una/cartella");
    EXPECT_EQ(platform::cartellaBlocchiFirebird(), QStringLiteral("/una/cartella"));
    qunsetenv("FIREBIRD_LOCK");
#ifndef _WIN32
    // With the variable unset, the folder is /tmp/firebird; Windows is left unchecked.
    EXPECT_EQ(platform::cartellaBlocchiFirebird(), QStringLiteral("/tmp/firebird"));
#endif
    // Only a non-empty earlier value is put back. A variable that was set but empty stays unset
    // after the test.
    if (!prima.isEmpty())
        qputenv("FIREBIRD_LOCK", prima);
}

} // namespace
