/*
 * Builds the text of a grid print layout in the nested format and returns it as a byte array.
 * CreaLayoutGriglia fills one ScritturaGriglia and hands it to each section writer in turn, and
 * they all append to the same RigheLayout, so the order of those calls is the order of the
 * sections in the output. The printed widths are worked out once by larghezzeStampate and decide
 * how many grid columns appear. Every column writer reads a grid column at the same position it
 * has in that widths vector. The orientation selects one of two fixed Geometria records, which
 * supply the page size, the object positions and the LinkTest values.
 */
#include "output/report/LayoutLst.h"
#include "output/report/RigheLayout.h"

#include <QStringList>

#include <cmath>

// The grid layout, in the newer nested format: the table object with a
// header line and a data line of the grid's printed columns, the two
// heading lines and the page number. Written section by section, in the
// order of the file.

namespace vardof::output::report {

namespace {

using Righe = detail::RigheLayout;

QString n(int v)
{
    return QString::number(v);
}

} // namespace

// Turns a pixel width into whole print millimetres by dividing by 3.7795 and rounding. For
// example, 100 px gives 26.46 and so 26, and 151 px gives 39.95 and so 40.
int millimetriStampa(int pixel)
{
    return int(std::nearbyint(pixel / 3.7795)); // default rounding mode: halves to even
}

// Keeps the leading grid columns whose rounded widths add up to no more than the usable width, 195
// upright and 282 landscape. The first column that would overflow ends the list, and later columns
// are dropped even if they alone would fit.
std::vector<int> larghezzeStampate(const std::vector<ColonnaGriglia> &colonne, const OpzioniLayoutGriglia &o)
{
    const int utile = o.orizzontale ? 282 : 195;
    std::vector<int> mm;
    int s = 0;
    for (const ColonnaGriglia &c : colonne) {
        const int w = millimetriStampa(c.larghezzaPixel);
        if (s + w <= utile) {
            mm.push_back(w);
            s += w;
            continue;
        }
        // With forzaUltimaColonna the overflowing column is kept anyway; its width is reset just
        // below.
        if (o.forzaUltimaColonna)
            mm.push_back(w);
        break;
    }
    // With forcing on, the last kept column is always reset to what is left of the usable width,
    // whether it was forced or not, so the widths add up to exactly utile. Upright, with 26, 53
    // and 106 kept and a fourth column of 26 forced, the fourth becomes 195 − 185 = 10. If all
    // columns fit, the last one is stretched instead. A first column wider than the page becomes
    // exactly 195. The remainder is 0 when the earlier columns fill the page exactly.
    if (o.forzaUltimaColonna && !mm.empty()) {
        int prima = 0;
        for (size_t i = 0; i + 1 < mm.size(); ++i)
            prima += mm[i];
        mm.back() = utile - prima;
    }
    return mm;
}

namespace {

// Fixed placement for one orientation. It holds the page size, the orientation value, the title
// alignment, the left/top/width/height of the table, title and page-number objects, and the
// LinkTest of each of these three objects.
struct Geometria
{
    int x, y, orientamento, allineaTitoli;
    int tabella[4], titolo[4], pagina[4];
    int linkTabella, linkTitolo, linkPagina;
};

// The upright and landscape records swap the page's x and y. Grid titles are aligned with 1
// upright and 0 landscape.
const Geometria kVerticale{
    210000, 296900, 1,     1, {7300, 21200, 195000, 257600}, {7400, 7700, 194900, 10400}, {125300, 282500, 76500, 6000},
    -27934, -13081, -29119};
const Geometria kOrizzontale{
    296900, 210000, 2,     0, {7300, 21200, 282600, 173200}, {7400, 7700, 282500, 10400}, {213300, 197500, 76500, 6000},
    -17025, -21085, -19101};

// Writes the four sides of a frame, each with a black line. Left and right get spacing 1000, top
// and bottom 500. d is the depth of the enclosing block, and each lambda writes its keys at the
// depth that blocco hands it.
void lati(Righe &r, int d)
{
    struct L
    {
        const char *nome;
        int spazio;
    };
    for (const L &l : {L{"Left", 1000}, L{"Top", 500}, L{"Right", 1000}, L{"Bottom", 500}})
        r.blocco(d, QLatin1String(l.nome), [&](int e) {
            r.aProfondita(e, QStringLiteral("Spacing=") + n(l.spazio));
            r.aProfondita(e, QStringLiteral("Line=True"));
            r.blocco(e, QStringLiteral("Line"), [&](int f) {
                r.aProfondita(f, QStringLiteral("Color=RGB(0,0,0)"));
                r.aProfondita(f, QStringLiteral("LineType=0"));
            });
            r.aProfondita(e, QStringLiteral("LineWidth=0"));
        });
}

// Writes the keys of a text object; its lines follow in a separate "@Lines" block. Both text
// objects get ObjectID=1, so only LinkID and LinkTest tell them apart. condizione becomes the
// object's Condition.
void righeOggettoTesto(Righe &r, int linkId, int linkTest, bool condizione, const int pos[4])
{
    r(QStringLiteral("[Object]"));
    const QStringList righe{QStringLiteral("ObjectID=1"),
                            QStringLiteral("ObjectName=Text"),
                            QStringLiteral("Locked=FALSE"),
                            QStringLiteral("LinkID=") + n(linkId),
                            QStringLiteral("LinkToID=0"),
                            QStringLiteral("LinkMode=32"),
                            QStringLiteral("LinkTest=") + n(linkTest),
                            QStringLiteral("LayerID=0"),
                            QStringLiteral("GroupID=0"),
                            QStringLiteral("Identifier="),
                            condizione ? QStringLiteral("Condition=True") : QStringLiteral("Condition=False"),
                            QStringLiteral("UserLocked=False"),
                            QStringLiteral("WrapBefore=False"),
                            QStringLiteral("Position/Left=") + n(pos[0]),
                            QStringLiteral("Position/Top=") + n(pos[1]),
                            QStringLiteral("Position/Width=") + n(pos[2]),
                            QStringLiteral("Position/Height=") + n(pos[3]),
                            QStringLiteral("Direction=0"),
                            QStringLiteral("bFill=False"),
                            QStringLiteral("BkColor=RGB(0,0,0)"),
                            QStringLiteral("Frame/Layout=0"),
                            QStringLiteral("Frame/Left/Line=False"),
                            QStringLiteral("Frame/Top/Line=False"),
                            QStringLiteral("Frame/Right/Line=False"),
                            QStringLiteral("Frame/Bottom/Line=False"),
                            QStringLiteral("bPageWrap=False"),
                            QStringLiteral("bBottomAligned=False")};
    for (const QString &s : righe)
        r.aProfondita(1, s);
}

// One line of a text object: a fixed Arial 12 font, then alignment, wrapping (acapo 1 wraps, 0
// does not) and paragraph spacing. testo is written as an expression, so literal text must arrive
// already wrapped in quotes.
void rigaTesto(Righe &r, int d, int allinea, int acapo, int paragrafo, const QString &testo)
{
    r.blocco(d, QStringLiteral("Line"), [&](int e) {
        r.blocco(e, QStringLiteral("Font"), [&](int f) {
            for (const char *s : {"Default=True", "FaceName=\"Arial\"", "GdiCharSet=0", "Size=12", "Width=0",
                                  "Bold=False", "Italic=False", "Underline=False", "Strikeout=False",
                                  "Color=RGB(0,0,0)", "PitchAndFamily=0", "OutPrecision=4"})
                r.aProfondita(f, QLatin1String(s));
        });
        r.aProfondita(e, QStringLiteral("Align=") + n(allinea));
        r.aProfondita(e, QStringLiteral("Adjusted=False"));
        r.aProfondita(e, QStringLiteral("Uneraseable=False"));
        r.aProfondita(e, QStringLiteral("LineWrap=") + n(acapo));
        r.aProfondita(e, QStringLiteral("PageWrapAllowed=True"));
        r.aProfondita(e, QStringLiteral("SpaceOptimization=True"));
        r.aProfondita(e, QStringLiteral("Spacing.Paragraph=") + n(paragrafo));
        r.aProfondita(e, QStringLiteral("Spacing.Line=0"));
        r.aProfondita(e, QStringLiteral("OutputFormatter="));
        r.aProfondita(e, QStringLiteral("Text=") + testo);
        r.aProfondita(e, QStringLiteral("Tab=0"));
        r.aProfondita(e, QStringLiteral("TabAlign=0"));
    });
}

// What the steps of the grid layout share: the columns that are printed,
// their widths in mm, the page and the lines written so far.
struct ScritturaGriglia
{
    // References into the caller's arguments, used while CreaLayoutGriglia runs.
    const std::vector<ColonnaGriglia> &colonne;
    const OpzioniLayoutGriglia &opzioni;
    const Geometria &g;
    // Its size, not that of colonne, is the number of printed columns. Only a leading run of
    // colonne is kept, so index k names the same column in both.
    std::vector<int> mm; // one per printed column
    Righe r;
};

// The description section: fixed keys, written at depth 1 under the section header.
void descrizioneGriglia(Righe &r)
{
    r(QStringLiteral("[List description]"));
    r(QStringLiteral("[Description]"));
    for (const char *s :
         {"Text=? (default)", "FileVersion=6", "Units=SCM-Units", "Metric=0", "TextQuote.Start=1", "TextQuote.End=1",
          "RepresentationCode.CondStart=171", "RepresentationCode.CondSep=166", "RepresentationCode.CondEnd=187",
          "RepresentationCode.Tab=247", "RepresentationCode.Ret=182", "RepresentationCode.PhantomSpace=2",
          "RepresentationCode.LockNextChar=3", "RepresentationCode.ExprSep=164", "LCID=16"})
        r.aProfondita(1, QLatin1String(s));
}

// The page section repeats the same size for the page and for P1 and P2, and forces paper format 9
// on both. ObjectCount=3 matches the table object and the two text objects written later.
void paginaGriglia(Righe &r, const Geometria &g)
{
    r(QStringLiteral("[Layout]"));
    const QString X = n(g.x), Y = n(g.y), O = n(g.orientamento);
    QStringList lay{QStringLiteral("P1.Template="), QStringLiteral("P2.Template="), QStringLiteral("xOffset=0"),
                    QStringLiteral("yOffset=0"),    QStringLiteral("xSize=") + X,   QStringLiteral("ySize=") + Y};
    for (const QString &p : {QStringLiteral("P1."), QStringLiteral("P2.")})
        lay << p + QStringLiteral("xOffset=0") << p + QStringLiteral("yOffset=0") << p + QStringLiteral("xSize=") + X
            << p + QStringLiteral("ySize=") + Y;
    for (const QString &p : {QStringLiteral("P1."), QStringLiteral("P2.")})
        lay << p + QStringLiteral("nPaperFormat=9") << p + QStringLiteral("xPaperSize=") + X
            << p + QStringLiteral("yPaperSize=") + Y << p + QStringLiteral("ForcePaperFormat=TRUE");
    lay << QStringLiteral("xGrid=1000") << QStringLiteral("yGrid=1000") << QStringLiteral("GridShow=FALSE")
        << QStringLiteral("GridSnap=FALSE") << QStringLiteral("PhysicalPage=TRUE")
        << QStringLiteral("P1.PhysicalPage=TRUE") << QStringLiteral("P2.PhysicalPage=TRUE")
        << QStringLiteral("Orientation=") + O << QStringLiteral("P1.Orientation=") + O
        << QStringLiteral("P2.Orientation=") + O << QStringLiteral("EnhancedExpressions=TRUE")
        << QStringLiteral("EnhancedOldExpressions=FALSE") << QStringLiteral("Decimals=2")
        << QStringLiteral("DefFont={(0,0,0),12,-16,0,0,0,400,0,0,0,0,4,0,5,0,Arial}")
        << QStringLiteral("HelpLines.Horizontal=") << QStringLiteral("HelpLines.Vertical=")
        << QStringLiteral("PDF.MaxOutlineDepth=2") << QStringLiteral("DefaultSize.Objecttype1=(0,0,76500,6000)")
        << QStringLiteral("DefaultSize.Objecttype6=(0,0,%1,%2)").arg(g.tabella[2]).arg(g.tabella[3])
        << QStringLiteral("ObjectCount=3");
    for (const QString &s : lay)
        r.aProfondita(1, s);
}

// Empty user and sum sections, then the single base layer, LayerID=0. Every object in this layout
// names that layer.
void livelloBase(Righe &r)
{
    r(QStringLiteral("[UserSection]"));
    r(QStringLiteral("[SumVariables]"));
    r(QStringLiteral("[Layer]"));
    for (const char *s : {"Name=Base", "Condition=", "WorkspaceColor=(0,0,0)", "Visible=TRUE", "LayerID=0"})
        r.aProfondita(1, QLatin1String(s));
}

// The keys of the table object; its lines follow in "@Tables".
void oggettoTabella(Righe &r, const Geometria &g)
{
    // The table uses LinkID=3 and the orientation's LinkTest. Left and top are fixed values equal
    // to the first two numbers of both table rectangles, so only width and height vary.
    r(QStringLiteral("[Object]"));
    const QStringList tab{QStringLiteral("ObjectID=6"),
                          QStringLiteral("ObjectName=Table"),
                          QStringLiteral("Locked=FALSE"),
                          QStringLiteral("LinkID=3"),
                          QStringLiteral("LinkToID=0"),
                          QStringLiteral("LinkMode=32"),
                          QStringLiteral("LinkTest=") + n(g.linkTabella),
                          QStringLiteral("LayerID=0"),
                          QStringLiteral("GroupID=0"),
                          QStringLiteral("Identifier="),
                          QStringLiteral("Condition=True"),
                          QStringLiteral("UserLocked=False"),
                          QStringLiteral("WrapBefore=False"),
                          QStringLiteral("Position/Left=7300"),
                          QStringLiteral("Position/Top=21200"),
                          QStringLiteral("Position/Width=") + n(g.tabella[2]),
                          QStringLiteral("Position/Height=") + n(g.tabella[3]),
                          QStringLiteral("Direction=0"),
                          QStringLiteral("bFooterOnBottom=False"),
                          QStringLiteral("bFillBottom=False"),
                          QStringLiteral("DefaultFont={(0,0,0),10,-13,0,0,0,400,0,0,0,0,3,2,1,34,Arial}"),
                          QStringLiteral("FgColor=RGB(0,0,0)"),
                          QStringLiteral("bFill=False"),
                          QStringLiteral("BkColor=RGB(255,255,255)")};
    for (const QString &s : tab)
        r.aProfondita(1, s);
}

// Arial at the given point size. colonnaGriglia calls it with dimensioneFont for every column of
// both header and body.
void fontColonna(Righe &r, int d, int punti)
{
    r.blocco(d, QStringLiteral("Font"), [&](int j) {
        for (const char *s : {"Default=False", "FaceName=\"Arial\"", "GdiCharSet=0"})
            r.aProfondita(j, QLatin1String(s));
        r.aProfondita(j, QStringLiteral("Size=") + n(punti));
        for (const char *s : {"Width=0", "Bold=False", "Italic=False", "Underline=False", "Strikeout=False",
                              "Color=RGB(0,0,0)", "PitchAndFamily=34", "OutPrecision=3"})
            r.aProfondita(j, QLatin1String(s));
    });
}

// Column k of the data line, or of the titles line: the field, or its
// title in quotes. The last column forced onto the page is cut, not wrapped.
void colonnaGriglia(ScritturaGriglia &s, int d, size_t k, bool titoli)
{
    Righe &r = s.r;
    const ColonnaGriglia &c = s.colonne[k];
    // True only for the last printed column when forcing is on, the column whose width was reset
    // to fill the page.
    const bool ultimaForzata = s.opzioni.forzaUltimaColonna && k + 1 == s.mm.size();
    r.blocco(d, QStringLiteral("Column"), [&](int i) {
        // A width of 26 is written as Width=26000.
        r.aProfondita(i, QStringLiteral("Width=") + n(s.mm[k] * 1000));
        for (const char *t : {"Height=10000", "bIsotropic=True", "PlainTextFormat=True"})
            r.aProfondita(i, QLatin1String(t));
        // Titles take the orientation's alignment; data cells always get 0.
        r.aProfondita(i, QStringLiteral("Align=") + n(titoli ? s.g.allineaTitoli : 0));
        r.aProfondita(i, QStringLiteral("AlignDecPosition=-10000"));
        r.aProfondita(i, QStringLiteral("VAlign=0"));
        r.aProfondita(i, QStringLiteral("Adjusted=False"));
        // Wrapping is off when texts are to be truncated or for the forced last column, and on
        // otherwise.
        r.aProfondita(i, QStringLiteral("LineWrap=") + n(s.opzioni.troncaTesti || ultimaForzata ? 0 : 1));
        for (const char *t : {"bFill=False", "BkColor=RGB(224,224,224)", "Raster=1", "FgColor=RGB(0,0,0)",
                              "SpaceOptimization=True", "Link.URL=", "WithText=False"})
            r.aProfondita(i, QLatin1String(t));
        r.blocco(i, QStringLiteral("Frame"), [&](int j) {
            r.aProfondita(j, QStringLiteral("Default=True"));
            r.aProfondita(j, QStringLiteral("Layout=1"));
            lati(r, j);
        });
        fontColonna(r, i, s.opzioni.dimensioneFont);
        r.aProfondita(i, QStringLiteral("OutputFormatter="));
        r.aProfondita(i, QStringLiteral("Direction=0"));
        // The header prints the column's name as a quoted literal. The body names the field, so
        // its value is filled in for each record.
        r.aProfondita(i, titoli ? QStringLiteral("Text=\"") + c.nomeColonna + QLatin1Char('"')
                                : QStringLiteral("Text=") + c.nomeCampo);
    });
}

// The "Body" (data) or "Header" (titles) of the table: one line of columns.
void rigaColonne(ScritturaGriglia &s, int d, bool titoli)
{
    // Writes one line, LineID=0, whose Columns count is mm.size(), then that many Column blocks,
    // then the line options.
    Righe &r = s.r;
    r.blocco(d, QStringLiteral("Options"), {});
    r.blocco(d, QStringLiteral("Lines"), [&](int e) {
        r.blocco(e, QStringLiteral("Line"), [&](int f) {
            r.aProfondita(f, QStringLiteral("LineID=0"));
            r.blocco(f, QStringLiteral("Columns"), [&](int h) {
                r.aProfondita(h, QStringLiteral("Columns=") + n(int(s.mm.size())));
                for (size_t k = 0; k < s.mm.size(); ++k)
                    colonnaGriglia(s, h, k, titoli);
            });
            r.blocco(f, QStringLiteral("Options"), [&](int h) {
                // Four frame blocks, Frame0 to Frame3, each with SpaceOut=0.
                for (int i = 0; i < 4; ++i)
                    r.blocco(h, QStringLiteral("Frame%1").arg(i),
                             [&](int j) { r.aProfondita(j, QStringLiteral("SpaceOut=0")); });
                for (const char *t : {"LFont=default", "LCondition=", "IgnoreEmpty=TRUE",
                                      "Description=Line Definition  1", "DisplayInDesigner=TRUE"})
                    r.aProfondita(h, QLatin1String(t));
            });
        });
    });
}

// "@Tables": the table's options, then its data and titles lines.
void tabella(ScritturaGriglia &s)
{
    Righe &r = s.r;
    // Body is written before Header. Both go through rigaColonne with the same widths, so titles
    // and data have the same columns. Footer and the group blocks are left empty.
    r.blocco(1, QStringLiteral("@Tables"), [&](int a) {
        r.blocco(a, QStringLiteral("Tables"), [&](int b) {
            r.blocco(b, QStringLiteral("Table"), [&](int c) {
                r.aProfondita(c, QStringLiteral("TableID="));
                r.aProfondita(c, QStringLiteral("RelationID="));
                r.blocco(c, QStringLiteral("GroupHeaderLines"),
                         [&](int d) { r.aProfondita(d, QStringLiteral("bConcatDataLines=True")); });
                r.blocco(c, QStringLiteral("GroupFooterLines"),
                         [&](int d) { r.aProfondita(d, QStringLiteral("bAlsoOnEmptyGroup=False")); });
                r.blocco(c, QStringLiteral("DataLines"), [&](int d) {
                    r.aProfondita(d, QStringLiteral("bKeepTogether=True"));
                    r.aProfondita(d, QStringLiteral("bSuppress=False"));
                    r.aProfondita(d, QStringLiteral("bForceSumCalculation=False"));
                });
                r.aProfondita(c, QStringLiteral("ZebraPattern=False"));
                r.blocco(c, QStringLiteral("ZebraPattern"), [&](int d) {
                    r.aProfondita(d, QStringLiteral("Color=RGB(0,0,0)"));
                    r.aProfondita(d, QStringLiteral("Pattern=6"));
                });
                r.blocco(c, QStringLiteral("FooterLines"),
                         [&](int d) { r.aProfondita(d, QStringLiteral("bKeepTogether=False")); });
                r.aProfondita(c, QStringLiteral("PageBreakCondition=False"));
                r.blocco(c, QStringLiteral("DefaultFrame"), [&](int d) {
                    r.aProfondita(d, QStringLiteral("Layout=1"));
                    lati(r, d);
                });
                r.blocco(c, QStringLiteral("Body"), [&](int d) { rigaColonne(s, d, false); });
                r.blocco(c, QStringLiteral("Header"), [&](int d) { rigaColonne(s, d, true); });
                r.blocco(c, QStringLiteral("Footer"), {});
                r.blocco(c, QStringLiteral("GroupHeader"), {});
                r.blocco(c, QStringLiteral("GroupFooter"), {});
            });
        });
    });
}

// The title object with the two heading lines, then the page number
// object: always written, shown with page numbering only.
void testiGriglia(ScritturaGriglia &s)
{
    // The title object (LinkID 5) holds the two headings. The first has paragraph spacing 1 and
    // the second 0. Both are quoted as literals, aligned by allineamentoIntestazione, and wrapped
    // unless troncaTesti is set.
    Righe &r = s.r;
    const OpzioniLayoutGriglia &o = s.opzioni;
    righeOggettoTesto(r, 5, s.g.linkTitolo, true, s.g.titolo);
    // The same flag that stops wrapping in the grid cells also stops it in the headings.
    const int acapo = o.troncaTesti ? 0 : 1;
    r.blocco(1, QStringLiteral("@Lines"), [&](int a) {
        r.blocco(a, QStringLiteral("Lines"), [&](int b) {
            rigaTesto(r, b, o.allineamentoIntestazione, acapo, 1,
                      QLatin1Char('"') + o.intestazione1 + QLatin1Char('"'));
            rigaTesto(r, b, o.allineamentoIntestazione, acapo, 0,
                      QLatin1Char('"') + o.intestazione2 + QLatin1Char('"'));
        });
    });
    righeOggettoTesto(r, 16, s.g.linkPagina, o.numeraPagine, s.g.pagina);
    r.blocco(1, QStringLiteral("@Lines"), [&](int a) {
        r.blocco(a, QStringLiteral("Lines"),
                 [&](int b) { rigaTesto(r, b, 2, 1, 0, QStringLiteral("\"Pag. \"+Page$()+\" di \"+TotalPages$()")); });
    });
}

// The closing sections: an empty user-variable section and an empty parameter list.
void parametri(Righe &r)
{
    r(QStringLiteral("[UserVariables]"));
    r(QStringLiteral("[Parameters]"));
    r.blocco(1, QStringLiteral("@Parameters"), [&](int a) { r.blocco(a, QStringLiteral("Parameters"), {}); });
}

} // namespace

QByteArray CreaLayoutGriglia(const std::vector<ColonnaGriglia> &colonne, const OpzioniLayoutGriglia &o)
{
    // Aggregate initialisation follows member order: the references, the chosen geometry, the
    // widths computed once here, and an empty line writer. Every later step reads the same mm, so
    // the column count and each column's width agree everywhere.
    ScritturaGriglia s{colonne, o, o.orizzontale ? kOrizzontale : kVerticale, larghezzeStampate(colonne, o), {}};
    descrizioneGriglia(s.r);
    paginaGriglia(s.r, s.g);
    livelloBase(s.r);
    oggettoTabella(s.r, s.g);
    tabella(s);
    testiGriglia(s);
    parametri(s.r);
    // With no columns the table is still written, with Columns=0.
    return s.r.testo();
}

} // namespace vardof::output::report
