// The seams' registry: the default until something is installed, the
// previous one handed back, the test's replacement undone at scope end.

#include "platform/Hooks.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vardof::platform;

namespace {

// Two seams of the same type, one with a default and one without: what is
// installed for one is never seen by the other.
struct ConDefault
{
    using Funzione = std::function<int(int)>;
    static Funzione predefinita()
    {
        return [](int n) { return n; };
    }
};

struct SenzaDefault
{
    using Funzione = std::function<int(int)>;
    static Funzione predefinita() { return {}; }
};

int doppio(int n)
{
    return 2 * n;
}
int triplo(int n)
{
    return 3 * n;
}

TEST(Hooks, theDefaultServesUntilSomethingIsInstalled)
{
    EXPECT_EQ(hooks::di<ConDefault>()(5), 5);
    EXPECT_FALSE(hooks::di<SenzaDefault>());
}

TEST(Hooks, installingHandsBackThePreviousAndEmptyPutsBackTheDefault)
{
    EXPECT_FALSE(hooks::installa<ConDefault>(doppio)); // the default was in use
    EXPECT_EQ(hooks::di<ConDefault>()(5), 10);
    EXPECT_FALSE(hooks::di<SenzaDefault>());

    const ConDefault::Funzione precedente = hooks::installa<ConDefault>(triplo);
    ASSERT_TRUE(precedente);
    EXPECT_EQ(precedente(5), 10);
    EXPECT_EQ(hooks::di<ConDefault>()(5), 15);

    EXPECT_EQ(hooks::installa<ConDefault>({})(5), 15);
    EXPECT_EQ(hooks::di<ConDefault>()(5), 5);
}

TEST(Hooks, aReplacementForATestPutsThePreviousBackAtScopeEnd)
{
    hooks::installa<SenzaDefault>(doppio);
    {
        const hooks::Sostituzione<SenzaDefault> prima(triplo);
        EXPECT_EQ(hooks::di<SenzaDefault>()(1), 3);
        {
            const hooks::Sostituzione<SenzaDefault> nessuna(nullptr);
            EXPECT_FALSE(hooks::di<SenzaDefault>());
        }
        EXPECT_EQ(hooks::di<SenzaDefault>()(1), 3);
    }
    EXPECT_EQ(hooks::di<SenzaDefault>()(1), 2);
    hooks::installa<SenzaDefault>({});
    EXPECT_FALSE(hooks::di<SenzaDefault>());
}

} // namespace
