/*
 * Lets the user pick the sort key, its direction, and the numeric columns that get totals at the
 * end, as two pairs of lists: available and key, numeric and totalled. Each entry shows a column
 * name but keeps the column's index, so the starting lists come in as indices and `liste()`
 * returns the lists and the direction as indices in their current order. A double click moves an
 * entry to its companion list. "&Aggiorna" accepts and "Ch&iudi" rejects; the caller reads
 * `liste()` after exec().
 */
#include "qbe/ui/TOrdETotForm.h"

#include "platform/Messages.h"
#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace vardof::qbe {

using namespace dialogo;

namespace {

// Each item keeps its column index under this role, so reading back never depends on the displayed
// names.
constexpr int kRuoloColonna = Qt::UserRole + 1;

} // namespace

TOrdETotForm::TOrdETotForm(const QStringList &nomi, const ListeOrdETot &liste, QWidget *parent)
    : QDialog(parent)
    , m_nomi(nomi)
{
    setObjectName(QStringLiteral("TOrdETotForm"));
    setWindowTitle(QStringLiteral("Ordinamento e Totali"));
    // Takes the parent's font, so the lists match the grid that opened the dialog.
    if (parent)
        setFont(parent->font());

    ListBox1 = listaVoci(this, "ListBox1");
    ListBox2 = listaVoci(this, "ListBox2");
    ListBox3 = listaVoci(this, "ListBox3");
    ListBox4 = listaVoci(this, "ListBox4");

    auto *ordinamento = new QGroupBox(QStringLiteral("Chiave di ordinamento:"), this);
    auto *o = new QHBoxLayout(ordinamento);
    o->addWidget(colonnaConTitolo(ordinamento, QStringLiteral("Campi disponibili:"), ListBox1));
    o->addWidget(colonnaConTitolo(ordinamento, QStringLiteral("Chiave:"), ListBox2));
    auto *criterio = new QGroupBox(QStringLiteral("Criterio di ordinamento:"), ordinamento);
    criterio->setObjectName(QStringLiteral("RadioGroup1"));
    auto *c = new QVBoxLayout(criterio);
    Crescente = new QRadioButton(QStringLiteral("Crescente"), criterio);
    Crescente->setObjectName(QStringLiteral("Crescente"));
    Decrescente = new QRadioButton(QStringLiteral("Decrescente"), criterio);
    Decrescente->setObjectName(QStringLiteral("Decrescente"));
    c->addWidget(Crescente);
    c->addWidget(Decrescente);
    c->addStretch();
    o->addWidget(criterio);

    auto *totali = new QGroupBox(QStringLiteral("Campi con totali alla fine:"), this);
    auto *t = new QHBoxLayout(totali);
    t->addWidget(colonnaConTitolo(totali, QStringLiteral("Campi numerici:"), ListBox3));
    t->addWidget(colonnaConTitolo(totali, QStringLiteral("Campi con totali:"), ListBox4));

    ButtonAggiorna = bottone(this, "ButtonAggiorna", QStringLiteral("&Aggiorna"));
    ButtonChiudi = bottone(this, "ButtonChiudi", QStringLiteral("Ch&iudi"));
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(ButtonAggiorna);
    bottoni->addWidget(ButtonChiudi);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ordinamento);
    layout->addWidget(totali);
    layout->addWidget(new QLabel(QStringLiteral("Doppio clic su un campo per spostarlo nell'altro elenco."), this));
    layout->addLayout(bottoni);

    riempi(ListBox1, liste.disponibili);
    riempi(ListBox2, liste.chiave);
    riempi(ListBox3, liste.numerici);
    riempi(ListBox4, liste.totali);
    (liste.decrescente ? Decrescente : Crescente)->setChecked(true);

    // The row is looked up when the click happens, so it is still correct after earlier moves have
    // changed the list.
    for (QListWidget *l : {ListBox1, ListBox2, ListBox3, ListBox4})
        connect(l, &QListWidget::itemDoubleClicked, this,
                [this, l](QListWidgetItem *item) { sposta(l, l->row(item)); });
    // Neither button resets the lists. `liste()` returns what is on screen either way, so only the
    // result of exec() tells the two buttons apart.
    connect(ButtonAggiorna, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void TOrdETotForm::riempi(QListWidget *l, const std::vector<int> &colonne)
{
    for (int c : colonne) {
        // A name is looked up by index, and an index past `m_nomi` gets an empty name but still
        // carries its number. Example: nomi {"CODICE","ZONA"} and colonne {1} give one item "ZONA"
        // holding 1.
        auto *item = new QListWidgetItem(m_nomi.value(c), l);
        item->setData(kRuoloColonna, c);
    }
}

std::vector<int> TOrdETotForm::colonne(const QListWidget *l)
{
    std::vector<int> out;
    for (int i = 0; i < l->count(); ++i)
        out.push_back(l->item(i)->data(kRuoloColonna).toInt());
    return out;
}

void TOrdETotForm::sposta(QListWidget *da, int riga)
{
    // `row()` answers -1 for an item that is not in the list; nothing is moved then.
    if (riga < 0 || riga >= da->count())
        return;
    // ListBox1 pairs with ListBox2 and ListBox3 with ListBox4; the last branch sends anything
    // else, that is ListBox4, back to ListBox3.
    QListWidget *a = da == ListBox1 ? ListBox2 : da == ListBox2 ? ListBox1 : da == ListBox3 ? ListBox4 : ListBox3;
    // Only moves into the key are checked, and the check is passed the key's length before the
    // move. Taking a field out of the key is always allowed.
    if (a == ListBox2 && !chiaveAmmessa(ListBox2->count())) {
        platform::warning(kMsgTroppeChiavi);
        return;
    }
    // The item leaves its list and goes to the end of the other, keeping its column index, so the
    // key's order is the order of the double clicks.
    a->addItem(da->takeItem(riga));
}

ListeOrdETot TOrdETotForm::liste() const
{
    ListeOrdETot l;
    l.disponibili = colonne(ListBox1);
    l.chiave = colonne(ListBox2);
    l.numerici = colonne(ListBox3);
    l.totali = colonne(ListBox4);
    // Only Decrescente is read; when it is unchecked the order is ascending.
    l.decrescente = Decrescente->isChecked();
    return l;
}

} // namespace vardof::qbe
