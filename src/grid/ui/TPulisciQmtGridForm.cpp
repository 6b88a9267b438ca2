/*
 * Deletes the stored grid layouts and search memories of one user, optionally limited to one
 * project and one situation. The constructor opens a no-wait transaction on the store's database
 * and fills the user list through the store's user transaction. BitBtnPulisciClick checks the
 * chosen user and the codes typed, asks for confirmation, runs pulisciAspetti on that transaction
 * and reports the counts. The destructor releases the transaction before a store the window has
 * adopted.
 */
#include "grid/ui/TPulisciQmtGridForm.h"

#include "core/CellFormat.h"
#include "core/TypedInput.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "grid/ArchivioAspetto.h"
#include "params/TTabXForm.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vardof::grid {

TPulisciQmtGridForm::TPulisciQmtGridForm(params::TTabXForm *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_tra(std::make_unique<db::Transaction>(store->IBDatabase1(), db::TransactionOptions::noWait()))
{
    setObjectName(QStringLiteral("PulisciQmtGridForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The title shows the store's Ditta and NomeUtente.
    setWindowTitle(QStringLiteral("Pulisci QmtGrid") + QLatin1Char(' ') + store->Ditta + QStringLiteral(" - Utente: ")
                   + store->NomeUtente);

    auto *titolo = new QLabel(QStringLiteral("Utente"), this);
    ListBoxUtenti = new QListWidget(this);
    CheckBoxSpecSit = new QCheckBox(QStringLiteral("Specifica situazione"), this);
    EditSituazione = new QLineEdit(this);
    CheckBoxSpecProgetto = new QCheckBox(QStringLiteral("Specifica progetto"), this);
    EditProgetto = new QLineEdit(this);
    BitBtnPulisci = new QPushButton(QStringLiteral("Pulisci"), this);
    BitBtnCancel = new QPushButton(QStringLiteral("Annulla"), this);
    BitBtnPulisci->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    const struct
    {
        QWidget *w;
        const char *name;
    } nomi[] = {{ListBoxUtenti, "ListBoxUtenti"},   {CheckBoxSpecSit, "CheckBoxSpecSit"},
                {EditSituazione, "EditSituazione"}, {CheckBoxSpecProgetto, "CheckBoxSpecProgetto"},
                {EditProgetto, "EditProgetto"},     {BitBtnPulisci, "BitBtnPulisci"},
                {BitBtnCancel, "BitBtnCancel"}};
    for (const auto &n : nomi)
        n.w->setObjectName(QLatin1String(n.name));
    // The boxes keep their place while hidden, so ticking does not move the window's rows.
    for (QLineEdit *e : {EditSituazione, EditProgetto}) {
        QSizePolicy p = e->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        e->setSizePolicy(p);
        // The boxes stay hidden until their box is ticked.
        e->hide();
    }

    auto *opzioni = new QGridLayout;
    opzioni->addWidget(CheckBoxSpecSit, 0, 0);
    opzioni->addWidget(EditSituazione, 0, 1);
    opzioni->addWidget(CheckBoxSpecProgetto, 1, 0);
    opzioni->addWidget(EditProgetto, 1, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BitBtnPulisci);
    pulsanti->addWidget(BitBtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titolo);
    layout->addWidget(ListBoxUtenti);
    layout->addLayout(opzioni);
    layout->addLayout(pulsanti);
    resize(380, 360);

    for (auto [check, box] :
         {std::pair{CheckBoxSpecSit, EditSituazione}, std::pair{CheckBoxSpecProgetto, EditProgetto}}) {
        QLineEdit *edit = box;
        connect(check, &QCheckBox::toggled, this, [edit](bool on) {
            // Each tick or untick empties the box, so ticking again starts from an empty code.
            edit->clear();
            edit->setVisible(on);
        });
    }
    connect(BitBtnPulisci, &QPushButton::clicked, this, &TPulisciQmtGridForm::BitBtnPulisciClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    try {
        // If the users cannot be read, the list stays empty and Pulisci can only warn that no user
        // is selected.
        ListBoxUtenti->addItems(vociUtenti(store->TransazioneUser()));
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore durante la lettura degli utenti:"), e.message());
    }
}

TPulisciQmtGridForm::~TPulisciQmtGridForm()
{
    // The transaction goes before the store that owns its connection.
    m_tra.reset();
    // Non-null only after adottaStore. Otherwise the store belongs to someone else and is not
    // touched here.
    m_proprio.reset();
}

void TPulisciQmtGridForm::adottaStore(std::unique_ptr<params::TTabXForm> store)
{
    // Takes ownership, so the store lives as long as the window that holds its transaction.
    m_proprio = std::move(store);
}

namespace {

// A project or situation code typed in its box: a whole number, as the
// columns hold it. nullopt after telling the user (the box gets the focus).
std::optional<QString> codiceDigitato(QLineEdit *box, const QString &nome)
{
    // An empty box is refused with "Specificare" and the name. A text that does not read as a
    // smallint is refused with the name capitalised; "il progetto" becomes "Il progetto".
    const QString testo = box->text().trimmed();
    std::optional<QString> codice;
    if (testo.isEmpty()) {
        platform::warning(QStringLiteral("Specificare ") + nome);
    } else if (const core::TypedReading r = core::readTyped(testo, core::ValueType::smallint()); !r || !r.value) {
        QString soggetto = nome;
        soggetto[0] = soggetto[0].toUpper();
        platform::warning(QStringLiteral("%1 deve essere un numero intero: \"%2\"").arg(soggetto, testo));
    } else {
        // The code is written again from the value read, so the question and the deletion use the
        // same digits.
        codice = QString::number(std::get<qint64>(*r.value));
    }
    // On any refusal the box gets the focus, so the user can correct it.
    if (!codice)
        box->setFocus();
    return codice;
}

} // namespace

void TPulisciQmtGridForm::BitBtnPulisciClick()
{
    QListWidgetItem *voce = ListBoxUtenti->currentItem();
    // Without a current item, or when its text yields no user code, the user is asked to select
    // one.
    const std::optional<int> codice = voce ? codiceUtenteDaVoce(voce->text()) : std::nullopt;
    if (!codice) {
        platform::warning(QStringLiteral("Selezionare un utente"));
        return;
    }
    // The codes are checked here: a text the columns cannot hold would only
    // be refused by the server, in its own words.
    std::optional<QString> progetto, situazione;
    // The project is checked before the situation, and the first refusal ends the click.
    if (CheckBoxSpecProgetto->isChecked() && !(progetto = codiceDigitato(EditProgetto, QStringLiteral("il progetto"))))
        return;
    if (CheckBoxSpecSit->isChecked() && !(situazione = codiceDigitato(EditSituazione, QStringLiteral("la situazione"))))
        return;
    QString domanda =
        QStringLiteral("Eliminare gli aspetti griglia e le memorie di ricerca dell'utente ") + voce->text();
    if (progetto)
        domanda += QStringLiteral(", progetto ") + *progetto;
    if (situazione)
        domanda += QStringLiteral(", situazione ") + *situazione;
    // The default answer of the question is No.
    if (!platform::confirmDefaultNo(domanda + QLatin1Char('?')))
        return;
    try {
        // The counts are shown with digit grouping, on lines separated by carriage returns.
        const EsitoPulizia esito = pulisciAspetti(*m_tra, *codice, progetto, situazione);
        platform::information(QStringLiteral("Pulizia effettuata\rAspetti griglia eliminati: %1\rMemorie di ricerca "
                                             "eliminate: %2")
                                  .arg(core::groupedText(QString::number(esito.aspetti)),
                                       core::groupedText(QString::number(esito.ricerche))));
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore durante la pulizia degli aspetti griglia:"), e.message());
    }
    // Reached after a success or a failure alike: the window closes after one confirmed attempt.
    accept();
}

} // namespace vardof::grid
