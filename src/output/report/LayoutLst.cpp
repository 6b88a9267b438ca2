/*
 * Writes the flat print layouts as text: CreaFileLSTAvanzato for a list built from the query's
 * fields and grid columns, and CreaFileLSTStandard for a fixed list with one column. The advanced
 * path first fits both column lists to the page with adattaAllaPagina. It then writes the
 * description, the page, the list object, the detail, totals and header column blocks, the text
 * objects and the user variables into one RigheLayout. Each block keeps only the columns whose
 * running width stays below the usable width, and colonneFuoriPagina names the columns left out by
 * the same test. A field's type and its numeric codice decide its alignment, its number mask and
 * whether it carries a total.
 */
#include "output/report/LayoutLst.h"
#include "output/report/RigheLayout.h"

#include "db/Column.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace vardof::output::report {

namespace {

// Both description sections declare 168 as the text quote, so this character and those keys must
// change together.
const QString Q = QString(QChar(0xA8)); // text quote, code 168 in Windows-1252

using Righe = detail::RigheLayout;

QString n(int v)
{
    return QString::number(v);
}

// Builds the list's font key from the colour, the point size, a weight of 700 for bold or 400, 255
// for italic or 0, the underline and strike flags, and the face name last.
QString rigaFont(const FontStampa &f)
{
    return QStringLiteral("Font={(%1,%2,%3),%4,-16,0,0,0,%5,%6,%7,%8,0,0,0,0,0,%9}")
        .arg(n(f.rosso), n(f.verde), n(f.blu), n(f.punti), n(f.grassetto ? 700 : 400), n(f.corsivo ? 255 : 0),
             n(f.sottolineato ? 1 : 0), n(f.barrato ? 1 : 0), f.nome);
}

// Like rigaFont, but the weight is always 700, so totals print bold whatever grassetto holds. The
// leading blank follows the comma of the column line this key is appended to.
QString fontTotali(const FontStampa &f)
{
    return QStringLiteral(" Font={(%1,%2,%3),%4,-11,0,0,0,700,%5,%6,%7,0,3,2,1,34,%8}")
        .arg(n(f.rosso), n(f.verde), n(f.blu), n(f.punti), n(f.corsivo ? 255 : 0), n(f.sottolineato ? 1 : 0),
             n(f.barrato ? 1 : 0), f.nome);
}

// The page section in the flat format, every key indented by one space. The size is written for
// the page and again for P1 and P2, and the orientation three times.
void sezioneLayout(Righe &r, int x, int y, int orientamento)
{
    r(QStringLiteral("[Layout]"));
    for (const QString &s : {QStringLiteral("P1.Template="), QStringLiteral("P2.Template="),
                             QStringLiteral("xOffset=0"), QStringLiteral("yOffset=0")})
        r(QLatin1Char(' ') + s);
    r(QStringLiteral(" xSize=") + n(x));
    r(QStringLiteral(" ySize=") + n(y));
    for (const QString &p : {QStringLiteral("P1."), QStringLiteral("P2.")}) {
        r(QLatin1Char(' ') + p + QStringLiteral("xOffset=0"));
        r(QLatin1Char(' ') + p + QStringLiteral("yOffset=0"));
        r(QLatin1Char(' ') + p + QStringLiteral("xSize=") + n(x));
        r(QLatin1Char(' ') + p + QStringLiteral("ySize=") + n(y));
    }
    for (const char *s : {"xGrid=1000", "yGrid=1000", "GridShow=FALSE", "GridSnap=FALSE", "PhysicalPage=TRUE",
                          "P1.PhysicalPage=TRUE", "P2.PhysicalPage=TRUE"})
        r(QLatin1Char(' ') + QLatin1String(s));
    r(QStringLiteral(" Orientation=") + n(orientamento));
    r(QStringLiteral(" P1.Orientation=") + n(orientamento));
    r(QStringLiteral(" P2.Orientation=") + n(orientamento));
    for (const char *s : {"EnhancedExpressions=TRUE", "EnhancedOldExpressions=FALSE", "Decimals=2",
                          "DefFont={(0,0,0),12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}"})
        r(QLatin1Char(' ') + QLatin1String(s));
}

// Three layers with IDs 0, 1 and 2: Base with no condition, one shown on page 1 only, and one
// shown on every later page.
void livelli(Righe &r)
{
    struct L
    {
        const char *nome, *cond, *colore;
        int id;
    };
    for (const L &l : {L{"Base", "", "(0,0,0)", 0}, L{"First Page", "Page() = 1", "(0,128,64)", 1},
                       L{"Following Pages", "Page() <> 1", "(0,0,255)", 2}}) {
        r(QStringLiteral("[Layer]"));
        r(QStringLiteral(" Name=") + QLatin1String(l.nome));
        r(QStringLiteral(" Condition=") + QLatin1String(l.cond));
        r(QStringLiteral(" WorkspaceColor=") + QLatin1String(l.colore));
        r(QStringLiteral(" Visible=TRUE"));
        r(QStringLiteral(" LayerID=") + n(l.id));
    }
}

// User1 to User50 point at @User01 to @User50, and User51 to User100 at @Utente01 to @Utente50,
// the number padded to two digits. For example, User7=@User07 and User63=@Utente13.
void variabiliUtente(Righe &r)
{
    r(QStringLiteral("[UserVariables]"));
    for (int i = 1; i <= 50; ++i)
        r(QStringLiteral(" User%1=@User%2").arg(i).arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 51; i <= 100; ++i)
        r(QStringLiteral(" User%1=@Utente%2").arg(i).arg(i - 50, 2, 10, QLatin1Char('0')));
}

// Wraps a block's lines in braces, every line indented by two spaces.
void blocchiRiga(Righe &r, const QStringList &righe)
{
    r(QStringLiteral("  {"));
    for (const QString &s : righe)
        r(QStringLiteral("  ") + s);
    r(QStringLiteral("  }"));
}

// The frame key for column i, with its border shown and no spacing.
QString frame(int i)
{
    return QStringLiteral("Frame%1=,Show=TRUE,Width=0,SpaceOut=0").arg(i);
}

// A text object on layer 0 with one line. testo goes between Q quotes, so it is read as an
// expression: a bare name such as Titolo prints that value, and a quoted literal prints as it is.
void oggettoTesto(Righe &r, const QString &rect, const QString &testo)
{
    r(QStringLiteral("[Object]"));
    for (const QString &s :
         {QStringLiteral("ObjectID=1"), QStringLiteral("ObjectName=Testo"), QStringLiteral("Identifier="),
          QStringLiteral("Rect=") + rect, QStringLiteral("FgColor=(0,0,0)"), QStringLiteral("BkColor=(255,255,255)"),
          QStringLiteral("Locked=FALSE"), QStringLiteral("UserLocked=FALSE"), QStringLiteral("Condition="),
          QStringLiteral("LinkID=3"), QStringLiteral("LinkToID=0"), QStringLiteral("LinkMode=32"),
          QStringLiteral("LinkTest=-15880"), QStringLiteral("LayerID=0"), QStringLiteral("GroupID=0"),
          QStringLiteral("bWYSIWYGDialog=TRUE"), QStringLiteral("bPageWrap=FALSE")})
        r(QLatin1Char(' ') + s);
    r(QStringLiteral(" [Lines]"));
    blocchiRiga(r, {QStringLiteral(",OptimSpaces=TRUE,Text=") + Q + testo + Q});
}

// The shared tail of each column line: its spacing, plain text and the opening of Text=. The
// caller appends the expression in Q quotes.
const char *kSpazio = ",Space=(1000,500,1000,500),bRTF=FALSE,Text=";

} // namespace

// Maps a database column to a layout type. Any numeric column with a positive scale becomes
// Decimale. Otherwise small integers, integers and big integers, and floating types each keep
// their own kind. Blobs of subtype 1 are Memo and other blobs Blob. Every type not listed is
// Testo.
TipoCampo tipoCampo(const db::Column &c)
{
    switch (c.typeCode) {
    case db::TypeSmallint: return c.scale > 0 ? TipoCampo::Decimale : TipoCampo::InteroPiccolo;
    case db::TypeInteger:
    case db::TypeBigint: return c.scale > 0 ? TipoCampo::Decimale : TipoCampo::Intero;
    case db::TypeFloat:
    case db::TypeDouble: return c.scale > 0 ? TipoCampo::Decimale : TipoCampo::Virgola;
    case db::TypeBoolean: return TipoCampo::Booleano;
    case db::TypeDate:
    case db::TypeTimestamp: return TipoCampo::Data;
    case db::TypeBlob: return c.subType == 1 ? TipoCampo::Memo : TipoCampo::Blob;
    default: return TipoCampo::Testo;
    }
}

// Numeric types get Align=2 and number masks, and only they can show a total.
bool numerico(TipoCampo t)
{
    return t == TipoCampo::Intero || t == TipoCampo::InteroPiccolo || t == TipoCampo::Valuta || t == TipoCampo::Decimale
           || t == TipoCampo::Virgola;
}

// Builds the expression printed for a field. For totals the name gets the "Totale." prefix.
// Non-numeric fields are printed bare. Integer types without a mask digit are also printed bare.
QString FormattazioneCampoReportLSTAvanzato(const CampoLayout &campo, const QString &tipo)
{
    const QString base = tipo == QLatin1String("TOTALI") ? QStringLiteral("Totale.") + campo.nome : campo.nome;
    if (!numerico(campo.tipo))
        return base;
    auto fstr = [&](const QString &maschera) { return QStringLiteral("Fstr$(%1,\"%2\",1)").arg(base, maschera); };
    // The last digit of codice is checked before the type. For example, 12341 gives 12341 % 100000
    // = 12341, then % 10 = 1, which means two decimals even for an integer field. 12342 gives the
    // mask with no decimals.
    switch (campo.codice % 100000 % 10) {
    case 1: return fstr(QStringLiteral("---,---,---,--&.##"));
    case 2: return fstr(QStringLiteral("---,---,---,---"));
    default: break;
    }
    if (campo.tipo == TipoCampo::Virgola)
        return fstr(QStringLiteral("---,---,---,--&.######"));
    if (campo.tipo == TipoCampo::Decimale) {
        const int s = campo.scala;
        // A scala of 0, 2 or above 6 falls through to two decimals. For example, a Decimale field
        // Prezzo with scala 3 and codice 120 gives Fstr$(Prezzo,"---,---,---,--&.###",1).
        if (s == 1 || (s >= 3 && s <= 6))
            return fstr(QStringLiteral("---,---,---,--&.") + QString(s, QLatin1Char('#')));
        return fstr(QStringLiteral("---,---,---,--&.##"));
    }
    return base;
}

// Turns a width in characters into a column width at 2000 per character: 10 gives 20000 and 40
// gives 80000. Any width under 3 gives 20000. The result is always positive.
int larghezzaColonnaAvanzata(const CampoLayout &campo)
{
    return campo.larghezza < 3 ? 20000 : 2000 * campo.larghezza;
}

namespace {

// The usable width of the list for each orientation. A column is kept only while the running total
// stays below it.
int larghezzaUtile(bool orizzontale)
{
    return orizzontale ? 257800 : 182000;
}

// Only text, memo and blob columns are narrowed or asked to give up room.
bool restringibile(const CampoLayout &c)
{
    return c.tipo == TipoCampo::Testo || c.tipo == TipoCampo::Memo || c.tipo == TipoCampo::Blob;
}

// A narrowed column keeps at least 8 characters, or the length of its name if that is larger.
int larghezzaMinima(const CampoLayout &c)
{
    return std::max<int>(8, int(c.nome.size()));
}

} // namespace

// Takes the columns by value and returns them adjusted, in the same order and number. If they
// already fit, columns whose titles are too wide are widened. If they do not fit, the widest text
// columns are narrowed.
std::vector<CampoLayout> adattaAllaPagina(std::vector<CampoLayout> campi, bool orizzontale)
{
    const int utile = larghezzaUtile(orizzontale);
    auto somma = [](const std::vector<CampoLayout> &cc) {
        int s = 0;
        for (const CampoLayout &c : cc)
            s += larghezzaColonnaAvanzata(c);
        return s;
    };
    if (somma(campi) < utile) {
        // A column whose title would be cut even in the smallest letters
        // the print writes a title in (5 points, about 1.1 mm a letter,
        // within the 1 mm left blank each side), "PRO…" over "BA", is
        // widened to its title, in order, with the room the page has left
        // and, when that is not enough, what the widest text column can
        // give while it keeps 30 characters.
        int totale = somma(campi);
        // Example: a 15-letter name on a width of 5. 15 × 1100 = 16500 is more than 10000 − 2000,
        // so the width becomes 16 and the column grows by 32000 − 10000 = 22000.
        for (size_t i = 0; i < campi.size(); ++i) {
            CampoLayout &c = campi[i];
            if (int(c.nome.size()) * 1100 <= larghezzaColonnaAvanzata(c) - 2000)
                continue;
            CampoLayout larga = c;
            larga.larghezza = int(c.nome.size()) + 1;
            const int inPiu = larghezzaColonnaAvanzata(larga) - larghezzaColonnaAvanzata(c);
            if (inPiu <= 0)
                continue;
            // The shortfall is measured against utile − 1 so that totale stays strictly below
            // utile, the same test used on entry.
            const int manca = totale + inPiu - (utile - 1);
            if (manca > 0) {
                // largo == i means no donor has been found yet. The winner is the widest text
                // column of at least 3 characters other than this one; among equal widths the
                // first one wins.
                size_t largo = i;
                for (size_t k = 0; k < campi.size(); ++k)
                    if (k != i && restringibile(campi[k]) && campi[k].larghezza >= 3
                        && (largo == i || campi[k].larghezza > campi[largo].larghezza))
                        largo = k;
                // Rounded up: a shortfall of 3001 takes 2 characters.
                const int cede = (manca + 1999) / 2000; // characters of 2 mm
                // The widening is skipped if there is no donor, or if the donor would fall below
                // 30 characters or below its own minimum.
                if (largo == i || campi[largo].larghezza - cede < std::max(30, larghezzaMinima(campi[largo])))
                    continue;
                campi[largo].larghezza -= cede;
                totale -= 2000 * cede;
            }
            // Once widened, this column can itself act as a donor for later columns if it is a
            // text column.
            c = larga;
            totale += inPiu;
        }
        return campi;
    }
    // The widest text columns are brought down to one common width, the
    // largest that lets everything fit (none below its own minimum), so
    // that wide texts end up alike rather than one of them squeezed alone.
    int massimo = 0;
    // massimo is the widest text column. If none is 4 or wider, the loop below does not run and
    // the columns come back unchanged.
    for (const CampoLayout &c : campi)
        if (restringibile(c) && c.larghezza >= 3)
            massimo = std::max(massimo, c.larghezza);
    std::vector<CampoLayout> prova = campi;
    // Each ceiling is applied to the original widths, not to the previous try, and the first
    // ceiling that gives a total below utile is kept. Example, upright (182000), with text columns
    // of 60 and 40 whose names are short and an integer of 10: at 41 the total is 82000 + 80000 +
    // 20000 = 182000, which is not below; at 40 it is 180000, so both text columns become 40.
    for (int tetto = massimo - 1; tetto >= 3; --tetto) {
        for (size_t i = 0; i < campi.size(); ++i)
            if (restringibile(campi[i]) && campi[i].larghezza >= 3)
                prova[i].larghezza = std::max(std::min(campi[i].larghezza, tetto),
                                              std::min(campi[i].larghezza, larghezzaMinima(campi[i])));
        if (somma(prova) < utile)
            return prova;
    }
    return prova; // as narrow as they go: what is still outside is told by colonneFuoriPagina
}

// Fits the columns again, then names every column whose running width reaches utile. Widths are
// always positive, so once one column is out every later one is out too. These are exactly the
// columns colonneDentro leaves out.
QStringList colonneFuoriPagina(const std::vector<CampoLayout> &campi, bool orizzontale)
{
    const int utile = larghezzaUtile(orizzontale);
    QStringList fuori;
    int somma = 0;
    for (const CampoLayout &c : adattaAllaPagina(campi, orizzontale)) {
        somma += larghezzaColonnaAvanzata(c);
        if (somma >= utile)
            fuori << c.nome;
    }
    return fuori;
}

namespace {

// What the steps of the advanced layout share: the options with their
// columns already fitted to the page, the list object's width and the lines
// written so far.
struct ScritturaAvanzata
{
    // A copy of the caller's options. Its campi and colonneGriglia are replaced by the fitted
    // lists.
    OpzioniLayoutAvanzato o;
    // Must be set before any block is written, because colonneDentro compares against it. Left at
    // 0, the first comparison would already be true and no column would be kept.
    int utile = 0;
    bool conTotali = false; // some grid column is totalled (never in the one-record view)
    // The same list is appended to the detail, totals and header blocks, so each gets one frame
    // per grid column even when the detail block has a different number of fields.
    QStringList frames;     // one per grid column, in every block of columns
    Righe r;
};

// The tens digit of codice marks a totalled column. For example, 12310 gives 1231 after dividing
// by 10, and 1231 % 10 = 1.
bool totalizzato(const CampoLayout &c)
{
    return c.codice % 100000 / 10 % 10 == 1;
}

// Fixed description keys with fixed creation and modification stamps; only the program name
// varies. TextQuote 168 is the character held by Q.
void descrizioneAvanzata(Righe &r, const QString &programma)
{
    r(QStringLiteral("[List description]"));
    r(QStringLiteral("[Description]"));
    for (const QString &s :
         {QStringLiteral("Text=Report"), QStringLiteral("FileVersion=3"), QStringLiteral("Units=SCM-Units"),
          QStringLiteral("TextQuote.Start=168"), QStringLiteral("TextQuote.End=168"),
          QStringLiteral("Created=08/09/1999, 08:59:15"),
          QStringLiteral("CreatedByApp=") + programma + QStringLiteral(" [1.00]"),
          QStringLiteral("CreatedByDLL=CMBTL6.DLL [6.042]"), QStringLiteral("LastModified=09/09/1999, 10:37:37"),
          QStringLiteral("LastModifiedByApp=") + programma + QStringLiteral(" []"),
          QStringLiteral("LastModifiedByDLL=CMBTL6.DLL [6.042]")})
        r(QLatin1Char(' ') + s);
}

// The page, the 50 sum variables and the layers.
void paginaAvanzata(Righe &r, bool orizzontale)
{
    // Upright and landscape swap the page's width and height.
    if (orizzontale)
        sezioneLayout(r, 296300, 210000, 2);
    else
        sezioneLayout(r, 210000, 296300, 1);
    r(QStringLiteral("[UserSection]"));
    r(QStringLiteral("[SumVariables]"));
    // Sum1=@Sum01;F; up to Sum50=@Sum50;F;.
    for (int i = 1; i <= 50; ++i)
        r(QStringLiteral(" Sum%1=@Sum%2;F;").arg(i).arg(i, 2, 10, QLatin1Char('0')));
    livelli(r);
}

// The keys of the list object; its blocks of columns follow.
void oggettoElenco(Righe &r, const OpzioniLayoutAvanzato &o)
{
    // The list object's rectangle depends on the orientation, and its font comes from the options.
    // The column-block options follow, with stripes and wrapping off.
    r(QStringLiteral("[Object]"));
    for (const QString &s :
         {QStringLiteral("ObjectID=6"), QStringLiteral("ObjectName=Elenco"), QStringLiteral("Identifier="),
          o.orizzontale ? QStringLiteral("Rect=(11600,27400,269400,193600)")
                        : QStringLiteral("Rect=(11600,27400,193600,269400)"),
          QStringLiteral("FgColor=(0,0,0)"), QStringLiteral("BkColor=(255,255,128)"), QStringLiteral("Locked=FALSE"),
          QStringLiteral("UserLocked=FALSE"), QStringLiteral("Condition="), QStringLiteral("LinkID=4"),
          QStringLiteral("LinkToID=0"), QStringLiteral("LinkMode=32"), QStringLiteral("LinkTest=-1948"),
          QStringLiteral("LayerID=0"), QStringLiteral("GroupID=0"), rigaFont(o.font),
          QStringLiteral("bFooterOnBottom=FALSE"), QStringLiteral("bFillBottom=FALSE"),
          QStringLiteral("bTransparent=TRUE")})
        r(QLatin1Char(' ') + s);
    r(QStringLiteral(" [ColumnsX]"));
    blocchiRiga(r, {QStringLiteral("bStripes=FALSE"), QStringLiteral("StripesRaster=2"),
                    QStringLiteral("StripesRasterColor=(255,255,0)"), QStringLiteral("bWrapAllowed=FALSE")});
}

// Each block keeps the fields whose running width stays inside the object.
QStringList colonneDentro(const ScritturaAvanzata &s, const std::vector<CampoLayout> &campi,
                          const std::function<QString(const CampoLayout &)> &riga)
{
    // Stops at the first field whose running total reaches s.utile, so a column ending exactly at
    // the limit is dropped too. For example, upright with widths 80000, 80000 and 30000, the sums
    // are 80000, 160000 and 190000, so only two columns are written.
    QStringList out;
    int somma = 0;
    for (const CampoLayout &c : campi) {
        somma += larghezzaColonnaAvanzata(c);
        if (somma >= s.utile)
            break;
        out << riga(c);
    }
    return out;
}

QString allinea(const CampoLayout &c)
{
    return numerico(c.tipo) ? QStringLiteral(",Align=2") : QString();
}

// "[Columns]": the detail line, one column per field of the data set.
void righeDettaglio(ScritturaAvanzata &s)
{
    // The detail line takes every field of the data set (campi), not only the grid columns. Memo
    // and blob fields get Fit=1 when memoEstesi is set. The expression is built with "DETTAGLI",
    // so names get no prefix.
    s.r(QStringLiteral(" [Columns]"));
    QStringList dettaglio = colonneDentro(s, s.o.campi, [&](const CampoLayout &c) {
        const bool memo = s.o.memoEstesi && (c.tipo == TipoCampo::Memo || c.tipo == TipoCampo::Blob);
        return QStringLiteral(",Width=") + n(larghezzaColonnaAvanzata(c)) + allinea(c)
               + (memo ? QStringLiteral(",Separator=TRUE,Fit=1,SepWidth=0,Expression=TRUE")
                       : QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE"))
               + QLatin1String(kSpazio) + Q + FormattazioneCampoReportLSTAvanzato(c, QStringLiteral("DETTAGLI")) + Q;
    });
    // The condition limits this block to lines whose TipoRiga is DETTAGLI. The frames match the
    // grid columns, not the fields written above.
    dettaglio << s.frames << QStringLiteral("LFont=default") << QStringLiteral("LCondition=TipoRiga='DETTAGLI'")
              << QStringLiteral("IgnoreEmpty=1");
    blocchiRiga(s.r, dettaglio);
}

// "[Columns1]": the totals line, in bold; a blank text under the columns
// without a total.
void righeTotali(ScritturaAvanzata &s)
{
    s.r(QStringLiteral(" [Columns1]"));
    QStringList totali = colonneDentro(s, s.o.colonneGriglia, [&](const CampoLayout &c) {
        // A cell shows a total only if some grid column is totalled, this column is numeric and
        // its own code marks it. Every other cell prints a quoted blank, so the totals line has
        // the same columns as the header.
        const bool totale = s.conTotali && numerico(c.tipo) && totalizzato(c);
        return QStringLiteral(",Width=") + n(larghezzaColonnaAvanzata(c)) + allinea(c)
               + QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE,") + fontTotali(s.o.font)
               + QLatin1String(kSpazio) + Q
               + (totale ? FormattazioneCampoReportLSTAvanzato(c, QStringLiteral("TOTALI")) : QStringLiteral("\" \""))
               + Q;
    });
    totali << s.frames << QStringLiteral("LFont=default") << QStringLiteral("LCondition=TipoRiga='TOTALI'")
           << QStringLiteral("IgnoreEmpty=1");
    blocchiRiga(s.r, totali);
}

// "[HeaderColumns]": each grid column's name, quoted.
void righeTestata(ScritturaAvanzata &s)
{
    s.r(QStringLiteral(" [HeaderColumns]"));
    // Header cells have no condition and no alignment, and show the column name as a quoted
    // literal inside the Q quotes.
    QStringList testate = colonneDentro(s, s.o.colonneGriglia, [&](const CampoLayout &c) {
        return QStringLiteral(",Width=") + n(larghezzaColonnaAvanzata(c))
               + QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE") + QLatin1String(kSpazio) + Q
               + QLatin1Char('"') + c.nome + QLatin1Char('"') + Q;
    });
    testate << s.frames << QStringLiteral("LFont=default") << QStringLiteral("LCondition=")
            << QStringLiteral("IgnoreEmpty=1");
    blocchiRiga(s.r, testate);
}

// The group-column options, written the same way by both list files.
void gruppoColonne(Righe &r)
{
    r(QStringLiteral(" [GroupColumnsX]"));
    blocchiRiga(r, {QStringLiteral("DataLineMustFollow=TRUE")});
}

// The page number (with numbering only), the title and the notes.
void testiAvanzati(Righe &r, bool orizzontale, bool numeraPagine)
{
    // The page number is written only with numbering on, at a rectangle that depends on the
    // orientation. The title and notes sit at the same rectangles in both orientations and print
    // the values named Titolo and Note.
    if (numeraPagine)
        oggettoTesto(r,
                     orizzontale ? QStringLiteral("(242500,196700,269400,204100)")
                                 : QStringLiteral("(161600,276700,188500,284100)"),
                     QStringLiteral("\"Pagina n%1 \"+str$(Page(),2,0)").arg(QChar(0xB0)));
    oggettoTesto(r, QStringLiteral("(12200,7900,194400,13400)"), QStringLiteral("Titolo"));
    oggettoTesto(r, QStringLiteral("(12200,17000,194400,25400)"), QStringLiteral("Note"));
}

} // namespace

QByteArray CreaFileLSTAvanzato(const OpzioniLayoutAvanzato &dati)
{
    ScritturaAvanzata s;
    s.o = dati;
    // Both lists are fitted on the copy before anything is written, so every block below sees the
    // fitted widths.
    s.o.campi = adattaAllaPagina(s.o.campi, s.o.orizzontale);
    s.o.colonneGriglia = adattaAllaPagina(s.o.colonneGriglia, s.o.orizzontale);
    s.utile = larghezzaUtile(s.o.orizzontale);
    // In the one-record view conTotali is false whatever the codes say.
    s.conTotali = !s.o.unRecord && std::any_of(s.o.colonneGriglia.begin(), s.o.colonneGriglia.end(), totalizzato);
    // One frame per grid column; adattaAllaPagina never changes how many columns there are.
    for (int i = 0; i < int(s.o.colonneGriglia.size()); ++i)
        s.frames << frame(i);

    descrizioneAvanzata(s.r, s.o.programma);
    paginaAvanzata(s.r, s.o.orizzontale);
    oggettoElenco(s.r, s.o);
    righeDettaglio(s);
    // The totals block is left out entirely in the one-record view.
    if (!s.o.unRecord)
        righeTotali(s);
    righeTestata(s);
    gruppoColonne(s.r);
    testiAvanzati(s.r, s.o.orizzontale, s.o.numeraPagine);
    variabiliUtente(s.r);
    return s.r.testo();
}

// A fixed upright list with a single column printing Descrizione. Only the font, the program name
// and the computer name vary.
QByteArray CreaFileLSTStandard(const FontStampa &font, const QString &programma, const QString &computer)
{
    Righe r;
    r(QStringLiteral("[List description]"));
    r(QStringLiteral("[Description]"));
    for (const QString &s :
         {QStringLiteral("Text=Stampa Query"), QStringLiteral("FileVersion=3"), QStringLiteral("Units=SCM-Units"),
          QStringLiteral("TextQuote.Start=168"), QStringLiteral("TextQuote.End=168"),
          QStringLiteral("Created=20/09/1999, 15:48:25"),
          QStringLiteral("CreatedByApp=") + programma + QStringLiteral(" [1.00]"),
          QStringLiteral("CreatedByDLL=CMBTL6.DLL [6.042]"),
          QStringLiteral("CreatedByUser=ADMINISTRATOR on ") + computer,
          QStringLiteral("LastModified=20/01/2000, 17:46:46"), QStringLiteral("LastModifiedByApp=KELMAR.EXE []"),
          QStringLiteral("LastModifiedByDLL=CM32L6.DLL [6.042]"),
          QStringLiteral("LastModifiedByUser=ADMINISTRATOR on ") + computer})
        r(QLatin1Char(' ') + s);
    sezioneLayout(r, 210000, 296900, 1);
    r(QStringLiteral("[UserSection]"));
    r(QStringLiteral("[SumVariables]"));
    // Sum1 to Sum25 point at @Sum01 to @Sum25, and Sum26 to Sum50 at @Summe26 to @Summe50, without
    // padding.
    for (int i = 1; i <= 25; ++i)
        r(QStringLiteral(" Sum%1=@Sum%2;F;").arg(i).arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 26; i <= 50; ++i)
        r(QStringLiteral(" Sum%1=@Summe%1;F;").arg(i));
    livelli(r);
    r(QStringLiteral("[Object]"));
    for (const QString &s :
         {QStringLiteral("ObjectID=6"), QStringLiteral("ObjectName=Elenco"), QStringLiteral("Identifier="),
          QStringLiteral("Rect=(12000,6000,196700,276700)"), QStringLiteral("FgColor=(255,255,255)"),
          QStringLiteral("BkColor=(255,255,255)"), QStringLiteral("Locked=FALSE"), QStringLiteral("UserLocked=FALSE"),
          QStringLiteral("Condition="), QStringLiteral("LinkID=14"), QStringLiteral("LinkToID=0"),
          QStringLiteral("LinkMode=32"), QStringLiteral("LinkTest=-26860"), QStringLiteral("LayerID=0"),
          QStringLiteral("GroupID=0"), rigaFont(font), QStringLiteral("bFooterOnBottom=FALSE"),
          QStringLiteral("bFillBottom=FALSE"), QStringLiteral("bTransparent=TRUE")})
        r(QLatin1Char(' ') + s);
    r(QStringLiteral(" [ColumnsX]"));
    blocchiRiga(r, {QStringLiteral("bStripes=FALSE"), QStringLiteral("StripesRaster=1"),
                    QStringLiteral("StripesRasterColor=(192,192,192)"), QStringLiteral("bWrapAllowed=FALSE")});
    r(QStringLiteral(" [Columns]"));
    // The single column is 269000 wide and still gets four frames, Frame0 to Frame3.
    blocchiRiga(r, {QStringLiteral(",Width=269000,Separator=TRUE,SepWidth=0,Expression=TRUE") + QLatin1String(kSpazio)
                        + Q + QStringLiteral("Descrizione") + Q,
                    frame(0), frame(1), frame(2), frame(3), QStringLiteral("LFont=default"),
                    QStringLiteral("LCondition="), QStringLiteral("IgnoreEmpty=1")});
    gruppoColonne(r);
    variabiliUtente(r);
    return r.testo();
}

} // namespace vardof::output::report
