/*
 * Checks the table-name rule as one table of cases: each case gives a name and the message
 * motivoNomeTabella should return, and an empty message means the name is accepted. The cases show
 * that the name is trimmed before it is checked: "  TMPX  " passes, and " USER " is reported as
 * "USER". A name must start with a letter, hold only unaccented letters, digits and _, and be at
 * most 31 characters long. The message names the first character that breaks the rule, and a
 * control character is named by its code. Some TMP names and SQL keywords are refused in any case
 * of letters, while keywords the server allows as names pass.
 */
#include "core/NomeTabella.h"

#include <gtest/gtest.h>

namespace vardof::core {
namespace {

struct CasoNome
{
    const char *nome;
    // The whole message is compared, so any change to its wording must be made in these cases too.
    const char *motivo; // empty: accepted
};

class NomeTabella : public ::testing::TestWithParam<CasoNome>
{ };

TEST_P(NomeTabella, accettaSoloIdentificatoriSemplici)
{
    // Both sides go through fromUtf8, so accented names such as CITTÀ compare as the same
    // characters.
    EXPECT_EQ(motivoNomeTabella(QString::fromUtf8(GetParam().nome)), QString::fromUtf8(GetParam().motivo));
}

// The two long alphabet names sit on the length limit: 31 characters pass and 32 are refused.
// Reserved names match on a pattern, not a prefix: TMP_RSUCCESSO passes while TMP_RSUCC0005_0000
// is refused. USERS and ORDINI pass, so keywords match only as whole names.
INSTANTIATE_TEST_SUITE_P(
    Casi, NomeTabella,
    ::testing::Values(
        CasoNome{"CLIENTI_2024", ""}, CasoNome{"tmp_mia", ""}, CasoNome{"  TMPX  ", ""}, CasoNome{"A", ""},
        CasoNome{"TMP_RSUCCESSO", ""} /* only the answer tables' own pattern is theirs */,
        CasoNome{"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", ""}, CasoNome{"", "Nome della tabella non indicato"},
        CasoNome{"   ", "Nome della tabella non indicato"},
        CasoNome{
            "MIA TABELLA",
            "Nome della tabella \"MIA TABELLA\" non valido: contiene uno spazio. Un nome di tabella ha solo lettere "
            "senza accenti, cifre e _, e comincia con una lettera"},
        CasoNome{"TMP_X;DROP",
                 "Nome della tabella \"TMP_X;DROP\" non valido: contiene il carattere «;». Un nome di tabella ha solo "
                 "lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNome{"A\"\"B",
                 "Nome della tabella \"A\"\"B\" non valido: contiene il carattere «\"». Un nome di tabella ha solo "
                 "lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNome{"CITTÀ",
                 "Nome della tabella \"CITTÀ\" non valido: contiene il carattere «À». Un nome di tabella ha solo "
                 "lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNome{"1CLIENTI",
                 "Nome della tabella \"1CLIENTI\" non valido: comincia con il carattere «1». Un nome di tabella ha "
                 "solo lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNome{"_X",
                 "Nome della tabella \"_X\" non valido: comincia con il carattere «_». Un nome di tabella ha solo "
                 "lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNome{"RDB$RELATIONS",
                 "Nome della tabella \"RDB$RELATIONS\" non valido: contiene il carattere «$». Un nome di tabella ha "
                 "solo lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNome{"A\tB",
                 "Nome della tabella \"A\tB\" non valido: contiene il carattere di codice 9. Un nome di tabella ha "
                 "solo lettere senza accenti, cifre e _, e comincia con una lettera"},
        CasoNome{"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
                 "Nome della tabella \"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\" non valido: è lungo 32 caratteri, al "
                 "massimo 31"},
        CasoNome{"TMP_RSUCC0005_0000",
                 "Nome della tabella \"TMP_RSUCC0005_0000\" non valido: è riservato alle risposte delle query "
                 "concatenate (TMP_RSUCC...)"},
        CasoNome{"tmp_duplicati",
                 "Nome della tabella \"tmp_duplicati\" non valido: è riservato al controllo dei duplicati "
                 "dell'importazione"},
        CasoNome{"order", "Nome della tabella \"order\" non valido: è una parola riservata del linguaggio SQL"},
        CasoNome{" USER ", "Nome della tabella \"USER\" non valido: è una parola riservata del linguaggio SQL"},
        CasoNome{"ORDINI", ""}, CasoNome{"USERS", ""},
        CasoNome{"NOME", ""} /* a keyword the server lets stand as a name */,
        CasoNome{"TMP222",
                 "Nome della tabella \"TMP222\" non valido: è riservato alla copia delle istruzioni SQL memorizzate"}));

} // namespace
} // namespace vardof::core
