#include "import/PreparazioneRighe.h"

#include "import/ImportValues.h"

#include "core/TypedInput.h"
#include "platform/BoundedQueue.h"

#include <cstring>
#include <utility>

namespace vardof::importcsv {

namespace {

QString riga(qint64 n)
{
    return formatoNumero(n);
}

bool soloDalFile(const TCampo &c)
{
    return c.ruolo != RuoloCostante && c.ruolo != RuoloGenerato;
}

// A number that its exact decimal column cannot keep as written (more
// decimals, too large): the line is refused with the reason, as the other
// tools refuse the value, instead of storing a rounded one or a NULL.
QString fuoriColonna(const TCampo &c, QStringView testo, qint64 numero)
{
    const QString motivo = fuoriDallaColonna(testo, c);
    if (motivo.isEmpty())
        return QString();
    return QStringLiteral("Riga %1, campo \"%2\": il valore \"%3\" %4; la riga non è stata acquisita")
        .arg(riga(numero), c.nome, testoVisibile(testo.toString()), motivo);
}

} // namespace

void Campi::dividi(QStringView riga)
{
    m_campi.clear();
    qsizetype inizio = 0;
    for (;;) {
        const qsizetype pv = riga.indexOf(u';', inizio);
        if (pv < 0) {
            m_campi.push_back(riga.mid(inizio));
            break;
        }
        m_campi.push_back(riga.mid(inizio, pv - inizio));
        inizio = pv + 1;
    }
}

void Campi::daCelle(const std::vector<sheets::Cella> &celle, const QString &tagCR)
{
    const size_t n = celle.size();
    m_campi.resize(n);
    if (m_testi.size() < n)
        m_testi.resize(n);
    m_daLeggere.assign(n, false);
    m_dataOra.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
        const sheets::Cella &c = celle[i];
        m_daLeggere[i] = c.daLeggere();
        m_dataOra[i] = c.tipo == sheets::Cella::DataOra;
        if (tagCR.isEmpty() || c.tipo != sheets::Cella::Testo || !c.testo.contains(tagCR)) {
            m_campi[i] = c.testo;
            continue;
        }
        m_testi[i] = c.testo;
        m_testi[i].replace(tagCR, QStringLiteral("\r\n"));
        m_campi[i] = m_testi[i];
    }
}

std::optional<db::Value> PreparazioneRighe::converti(const Campi &campi, const TCampo &c) const
{
    QStringView testo = campi[c.posizione];
    // A date written under a date-and-time format, at midnight.
    if (c.tipo == TipoData && campi.dataOra(c.posizione) && testo.endsWith(QLatin1String(" 00:00:00")))
        testo = testo.left(10);
    std::optional<db::Value> v = convertiValore(testo, c);
    if (!v && c.tipo != TipoTesto && campi.daLeggere(c.posizione))
        v = convertiTestoCella(testo, c);
    return v;
}

PreparazioneRighe::PreparazioneRighe(const TParametriScript &parametri, const QList<TCampo> &colonne,
                                     const QList<TCampo> &chiavi, const Opzioni &opzioni)
    : m_colonne(colonne)
    , m_chiavi(chiavi)
    , m_tagCR(parametri.tagCR)
    , m_opzioni(opzioni)
{
    m_costanti.assign(size_t(colonne.size()), std::nullopt);
    m_chiaveStessoCampo.assign(size_t(colonne.size()), -1);
    // The keys are whole in every line that gets its values when they
    // decide whether the line goes, or when the duplicate check keeps them.
    const bool chiaviIntere = (opzioni.chiaviDecidono || opzioni.conDuplicati) && !opzioni.chiaviSoloVerificate;
    for (qsizetype i = 0; i < colonne.size(); ++i) {
        const TCampo &c = colonne[i];
        if (c.ruolo == RuoloCostante) {
            // A constant travels converted, as the file's values do: sent as
            // text a date would be read month first by the server, a decimal
            // comma would not be read at all.
            if (c.tipo == TipoTesto)
                m_costanti[size_t(i)] = db::Value(c.costante);
            else if (auto v = convertiValore(c.costante, c))
                m_costanti[size_t(i)] = *v;
            else
                m_costanti[size_t(i)] = db::Value(c.costante);
            continue;
        }
        if (!chiaviIntere || !opzioni.chiaviDecidono || c.ruolo == RuoloGenerato || c.ruolo == RuoloAumentoPercentuale)
            continue;
        for (qsizetype j = 0; j < chiavi.size(); ++j) {
            const TCampo &k = chiavi[j];
            if (k.posizione == c.posizione && k.tipo == c.tipo && k.intero64 == c.intero64) {
                m_chiaveStessoCampo[size_t(i)] = int(j);
                break;
            }
        }
    }
}

bool PreparazioneRighe::leggi(DataFileReader &file, const Consegna &consegna) const
{
    file.conservaGrezza(m_opzioni.conGrezza);
    QString testo;
    bool nonValida = false;
    Campi campi;
    RigaPronta pronta;
    while (file.readLine(testo, nonValida)) {
        if (m_opzioni.saltaPrimaRiga && file.lineNumber() == 1)
            continue;
        prepara(file, testo, nonValida, campi, pronta);
        if (!consegna(pronta))
            return false;
    }
    return true;
}

bool PreparazioneRighe::leggiSuSecondoFilo(DataFileReader &file, const Consegna &consegna) const
{
    // A batch goes back to the reading thread once its lines are taken, so
    // that the vectors and texts of its lines are filled again instead of
    // being made anew for every line.
    struct Lotto
    {
        std::vector<RigaPronta> righe;
        size_t quante = 0;
    };
    constexpr size_t kRigheLotto = 256;
    platform::BoundedQueue<Lotto> coda(4), vuoti(8);
    platform::Producer<Lotto> lettore(coda, [&](platform::BoundedQueue<Lotto> &uscita) {
        Lotto lotto;
        const bool finito = leggi(file, [&](RigaPronta &pronta) {
            if (lotto.quante == lotto.righe.size())
                lotto.righe.emplace_back();
            std::swap(lotto.righe[lotto.quante++], pronta);
            if (lotto.quante < kRigheLotto)
                return true;
            if (!uscita.put(std::move(lotto)))
                return false;
            lotto = Lotto();
            if (vuoti.tryTake(lotto))
                lotto.quante = 0;
            return true;
        });
        if (finito)
            uscita.put(std::move(lotto));
    });
    // However the loop ends, the reading thread is stopped when this
    // function returns (lettore goes first).
    Lotto lotto;
    while (coda.take(lotto)) {
        for (size_t k = 0; k < lotto.quante; ++k)
            if (!consegna(lotto.righe[k]))
                return false;
        (void)vuoti.tryPut(std::move(lotto));
        lotto = Lotto();
    }
    return true;
}

void PreparazioneRighe::prepara(const DataFileReader &file, QString &testo, bool nonValida, Campi &campi,
                                RigaPronta &pronta) const
{
    const qint64 numero = file.lineNumber();
    pronta.stato = RigaPronta::Pronta;
    pronta.numero = numero;
    pronta.chiaviValide = false;
    if (m_opzioni.conGrezza) {
        const QByteArrayView grezza = file.rawLine();
        pronta.grezza.resize(grezza.size());
        if (!grezza.isEmpty())
            std::memcpy(pronta.grezza.data(), grezza.data(), size_t(grezza.size()));
    }
    pronta.motivo = rifiutoDellaRiga(file, nonValida, numero);
    if (!pronta.motivo.isEmpty()) {
        pronta.stato = RigaPronta::Rifiutata;
        return;
    }
    const bool perImport = m_opzioni.passo == Passo::Import;
    if (file.foglio()) {
        campi.daCelle(file.celle(), perImport ? m_tagCR : QString());
    } else {
        if (perImport && !m_tagCR.isEmpty())
            testo.replace(m_tagCR, QStringLiteral("\r\n"));
        campi.dividi(testo);
    }
    if (file.senzaFineRiga()) {
        pronta.motivo = campoTagliato(file, campi, numero);
        if (!pronta.motivo.isEmpty()) {
            pronta.stato = RigaPronta::Rifiutata;
            return;
        }
    }
    if (file.fuoriCp1252()) {
        pronta.motivo = carattereNonArchiviabile(campi, numero);
        if (!pronta.motivo.isEmpty()) {
            pronta.stato = RigaPronta::Rifiutata;
            return;
        }
    }
    if (!perImport || m_opzioni.conDuplicati) {
        chiaviPerDuplicati(campi, pronta);
        if (!perImport)
            return;
    }
    if (m_opzioni.chiaviDecidono) {
        const bool soloVerifica = m_opzioni.chiaviSoloVerificate && !m_opzioni.conDuplicati;
        bool rifiutata = false;
        if (!chiaviDellaRiga(campi, numero, pronta.chiavi, pronta.motivo, soloVerifica, rifiutata)) {
            pronta.stato = rifiutata ? RigaPronta::Rifiutata : RigaPronta::ChiaveNonValida;
            return;
        }
    }
    valoriDellaRiga(campi, pronta);
}

QString PreparazioneRighe::rifiutoDellaRiga(const DataFileReader &file, bool nonValida, qint64 numero) const
{
    if (nonValida)
        return QStringLiteral("Riga %1: la riga contiene caratteri non validi e non è stata acquisita")
            .arg(riga(numero));
    if (file.incompleta())
        return QStringLiteral("Riga %1: riga incompleta (è l'ultima del file, non ha il fine riga e ha meno campi "
                              "della riga precedente) e non è stata acquisita")
            .arg(riga(numero));
    return QString();
}

QString PreparazioneRighe::campoTagliato(const DataFileReader &file, const Campi &campi, qint64 numero) const
{
    const int ultimo = campi.size() - 1;
    const QStringView testo = campi[ultimo];
    for (const TCampo &c : m_colonne) {
        if (c.posizione != ultimo || !soloDalFile(c) || c.tipo == TipoTesto || c.tipo == TipoIntero)
            continue;
        // An integer or a text cut short reads like any other; a date, a
        // time or a decimal shows it in its form, or does not read at all.
        const bool nonSiLegge = !testo.isEmpty()
                                && !(c.ruolo == RuoloAumentoPercentuale ? decimaleDaTesto(testo).has_value()
                                                                        : convertiValore(testo, c).has_value());
        if (nonSiLegge || file.ultimoCampoPiuCorto())
            return QStringLiteral(
                       "Riga %1: riga incompleta (è l'ultima del file, non ha il fine riga e il suo ultimo "
                       "campo, \"%2\" = \"%3\", non è scritto come nelle altre righe) e non è stata acquisita")
                .arg(riga(numero), c.nome, testoVisibile(testo.toString()));
    }
    return QString();
}

QString PreparazioneRighe::carattereNonArchiviabile(const Campi &campi, qint64 numero) const
{
    const auto verifica = [&](const TCampo &c) {
        const QStringView testo = campi[c.posizione];
        if (testo.isEmpty())
            return QString();
        const QString valore = testo.toString();
        const QString carattere = core::firstNonCp1252(valore);
        if (carattere.isEmpty())
            return QString();
        // Bytes that are not UTF-8 in a file read as UTF-8 (one that starts
        // with the byte-order mark) were decoded as U+FFFD.
        const QString motivo = carattere == QChar(QChar::ReplacementCharacter)
                                   ? QStringLiteral("contiene byte che non sono UTF-8, la codifica del file")
                                   : core::nonCp1252Reason(carattere);
        return QStringLiteral("Riga %1, campo \"%2\": il valore \"%3\" %4; la riga non è stata acquisita")
            .arg(riga(numero), c.nome, testoVisibile(valore), motivo);
    };
    for (const TCampo &c : m_colonne) {
        if (!soloDalFile(c))
            continue;
        if (QString m = verifica(c); !m.isEmpty())
            return m;
    }
    for (const TCampo &k : m_chiavi) {
        if (QString m = verifica(k); !m.isEmpty())
            return m;
    }
    return QString();
}

bool PreparazioneRighe::chiaviDellaRiga(const Campi &campi, qint64 numero, std::vector<db::FieldValue> &valori,
                                        QString &motivo, bool soloVerifica, bool &rifiutata) const
{
    rifiutata = false;
    valori.resize(size_t(m_chiavi.size()));
    for (qsizetype i = 0; i < m_chiavi.size(); ++i) {
        const TCampo &k = m_chiavi[i];
        const QStringView testo = campi[k.posizione];
        if (testo.isEmpty()) {
            valori[size_t(i)].reset();
            continue;
        }
        // A key with a control character (a CR, a stray byte, the line-break
        // tag) would become a row nobody can type or find again.
        const bool controlli = haCaratteriControllo(testo);
        if (soloVerifica && k.tipo == TipoTesto && !controlli)
            continue;
        std::optional<db::Value> v;
        if (!controlli)
            v = converti(campi, k);
        if (!v && !controlli) {
            motivo = fuoriColonna(k, testo, numero);
            rifiutata = !motivo.isEmpty();
            if (rifiutata)
                return false;
        }
        if (!v) {
            motivo = QStringLiteral("Riga %1: valore \"%2\" non valido per il campo n° %3 (%4)")
                         .arg(riga(numero), testoVisibile(testo.toString()), QString::number(k.posizione + 1), k.nome);
            return false;
        }
        valori[size_t(i)] = std::move(*v);
    }
    return true;
}

// The duplicate pass leaves out a line with a key that holds control
// characters (the import pass refuses and reports it) and stops at a key
// that does not convert; the import pass only looks up a line whose keys
// all convert. Either way the keys are taken whole, as TMP_DUPLICATI keeps
// them, with their fields as read for the messages.
void PreparazioneRighe::chiaviPerDuplicati(const Campi &campi, RigaPronta &pronta) const
{
    const bool perImport = m_opzioni.passo == Passo::Import;
    pronta.testiChiave.clear();
    for (const TCampo &k : m_chiavi)
        pronta.testiChiave << campi[k.posizione].toString();
    if (!perImport) {
        for (const TCampo &k : m_chiavi) {
            if (haCaratteriControllo(campi[k.posizione])) {
                pronta.stato = RigaPronta::Rifiutata;
                return;
            }
        }
    }
    pronta.chiavi.assign(size_t(m_chiavi.size()), std::nullopt);
    for (qsizetype i = 0; i < m_chiavi.size(); ++i) {
        const TCampo &k = m_chiavi[i];
        const QStringView t = campi[k.posizione];
        if (t.isEmpty())
            continue;
        std::optional<db::Value> v;
        if (!haCaratteriControllo(t))
            v = converti(campi, k);
        if (!v) {
            if (!perImport && !fuoriDallaColonna(t, k).isEmpty()) {
                // Refused, and reported, by the import pass.
                pronta.stato = RigaPronta::Rifiutata;
                return;
            }
            if (!perImport) {
                pronta.stato = RigaPronta::ChiaveNonValida;
                pronta.motivo =
                    QStringLiteral("Errore interno durante il controllo dei duplicati, riga %1, campo \"%2\": "
                                   "valore \"%3\" non valido")
                        .arg(riga(pronta.numero), k.nome, t.toString());
            }
            return;
        }
        pronta.chiavi[size_t(i)] = std::move(*v);
    }
    pronta.chiaviValide = true;
}

void PreparazioneRighe::valoriDellaRiga(const Campi &campi, RigaPronta &pronta) const
{
    const size_t n = size_t(m_colonne.size());
    pronta.valori.resize(n);
    pronta.messaggi.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const TCampo &c = m_colonne[qsizetype(i)];
        if (c.ruolo == RuoloCostante) {
            pronta.valori[i] = m_costanti[i];
            pronta.messaggi[i].clear();
        } else if (c.ruolo == RuoloGenerato) {
            pronta.valori[i].reset();
            pronta.messaggi[i].clear();
        } else if (const int k = m_chiaveStessoCampo[i]; k >= 0) {
            // The key's value, converted from the same field the same way:
            // shared, not converted a second time.
            pronta.valori[i] = pronta.chiavi[size_t(k)];
            pronta.messaggi[i].clear();
        } else if (!valoreColonna(c, campi, pronta.numero, pronta.valori[i], pronta.messaggi[i])) {
            pronta.stato = RigaPronta::Rifiutata;
            pronta.motivo = std::move(pronta.messaggi[i]);
            pronta.messaggi[i].clear();
            return;
        }
    }
}

bool PreparazioneRighe::valoreColonna(const TCampo &c, const Campi &campi, qint64 numero, db::FieldValue &valore,
                                      QString &messaggio) const
{
    const QStringView testo = campi[c.posizione];
    valore.reset();
    messaggio.clear();
    if (testo.isEmpty())
        return true;
    if (c.ruolo == RuoloAumentoPercentuale) {
        std::optional<double> d = decimaleDaTesto(testo);
        if (!d && campi.daLeggere(c.posizione))
            d = core::readNumber(testo);
        if (d) {
            valore = db::Value(*d * (1.0 + c.percentuale / 100.0));
        } else {
            messaggio = QStringLiteral("Riga %1: valore \"%2\" non valido per il campo n° %3 (%4)")
                            .arg(riga(numero), testo.toString(), QString::number(c.posizione + 1), c.nome);
        }
        return true;
    }
    if (auto v = converti(campi, c)) {
        valore = std::move(*v);
        return true;
    }
    messaggio = fuoriColonna(c, testo, numero);
    if (!messaggio.isEmpty())
        return false;
    messaggio =
        QStringLiteral("Riga %1, campo \"%2\": valore \"%3\" non valido").arg(riga(numero), c.nome, testo.toString());
    return true;
}

} // namespace vardof::importcsv
