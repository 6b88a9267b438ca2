#include "platform/widgets/WidgetFileDialogs.h"

#include "core/CellFormat.h"
#include "platform/HostPaths.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vardof::platform {

namespace {

QWidget *defaultParent()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// Paths go back to the caller in the form the rest of the code stores.
QString toCallerPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The font the dialog starts from. A family that is not installed is shown
// as the one that stands in for it, and the style is named as that family
// names it: the dialog selects styles by name, so a bold or italic font
// would otherwise start as the family's plain style.
QFont fontIniziale(const FontChoice &initial)
{
    QFont f = toQFont(initial);
    if (!QFontDatabase::hasFamily(f.family()))
        f.setFamily(QFontInfo(f).family());
    QString scelto;
    int distanza = 0;
    for (const QString &stile : QFontDatabase::styles(f.family())) {
        const QFont candidato = QFontDatabase::font(f.family(), stile, 12);
        if (candidato.style() != f.style())
            continue;
        const int d = std::abs(candidato.weight() - f.weight());
        if (scelto.isEmpty() || d < distanza) {
            scelto = stile;
            distanza = d;
        }
    }
    if (!scelto.isEmpty())
        f.setStyleName(scelto);
    return f;
}

// Qt's own file dialog (the one used where the desktop offers none) writes
// dates, sizes and kinds in the session's language, which on an office PC's
// X session is often plain C: "13 Dec 2026", "Folder". Its list shows them
// as every other value of the library is shown.
class ElencoFileItaliano : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (!files->isDir(source))
                return QLocale(QLocale::Italian, QLocale::Italy)
                    .formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
            break;
        case 2:
            if (files->isDir(source))
                return QStringLiteral("Cartella");
            break;
        case 3: return core::timestampText(files->lastModified(source));
        default: break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The dialogs share one set-up: the parent, the caption, the filter and the
// Italian list.
void prepara(QFileDialog &dialog)
{
    dialog.setProxyModel(new ElencoFileItaliano(&dialog));
    // Names whole: the list with its columns (the icon view cuts long
    // names in the middle, "listino…ore.txt").
    dialog.setViewMode(QFileDialog::Detail);
    // The size, kind and date columns as wide as what they show, measured
    // on a sample and, once the folder is read, on the rows in view
    // (measuring every row of a large folder as it loads would be slow);
    // the name takes the rest.
    const QFontMetrics metrics(dialog.font());
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        const int margine = metrics.horizontalAdvance(QLatin1Char('M')) * 2;
        const char *const campioni[] = {"1.023,99 MB", "Documento di testo", "31/12/2026 23:59:59"};
        std::vector<int> minime;
        for (int column = 1; column < 4; ++column) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            minime.push_back(metrics.horizontalAdvance(QString::fromUtf8(campioni[column - 1])) + margine);
            header->resizeSection(column, minime.back());
        }
        // Kinds come in the session's words and may be longer than the
        // sample ("Foglio di calcolo OpenDocument").
        if (auto *files = dialog.findChild<QFileSystemModel *>())
            QObject::connect(files, &QFileSystemModel::directoryLoaded, list, [list, header, minime] {
                const QAbstractItemView *vista = list; // the measure is public there
                int altre = 0;
                for (int column = 1; column < 4; ++column) {
                    header->resizeSection(column,
                                          std::max(minime[size_t(column - 1)], vista->sizeHintForColumn(column)));
                    altre += header->sectionSize(column);
                }
                // A name longer than the room left keeps its length, and the
                // list scrolls sideways, rather than lose its middle.
                const int nome = vista->sizeHintForColumn(0);
                if (nome > list->viewport()->width() - altre) {
                    header->setSectionResizeMode(0, QHeaderView::Interactive);
                    header->resizeSection(0, nome);
                }
            });
    }
    // Wide enough for long names beside those columns, within the screen.
    QSize dimensione(metrics.horizontalAdvance(QLatin1Char('M')) * 90, metrics.height() * 30);
    if (const QScreen *schermo = dialog.screen())
        dimensione = dimensione.boundedTo(schermo->availableSize() * 9 / 10);
    dialog.resize(dialog.size().expandedTo(dimensione));
}

std::optional<QStringList> scelti(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QStringList paths = dialog.selectedFiles();
    for (QString &p : paths)
        p = toCallerPath(p);
    return paths;
}

} // namespace

std::optional<QString> WidgetFileDialogs::openFile(const QString &caption, const QString &dir, const QString &filter)
{
    QFileDialog dialog(defaultParent(), caption, toNativeLocal(dir), qtFilterFromDelphi(filter));
    prepara(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const std::optional<QStringList> paths = scelti(dialog);
    if (!paths)
        return std::nullopt;
    return paths->constFirst();
}

std::optional<QStringList> WidgetFileDialogs::openFiles(const QString &caption, const QString &dir,
                                                        const QString &filter)
{
    QFileDialog dialog(defaultParent(), caption, toNativeLocal(dir), qtFilterFromDelphi(filter));
    prepara(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    return scelti(dialog);
}

std::optional<QString> WidgetFileDialogs::saveFile(const QString &caption, const QString &dir, const QString &filter,
                                                   const QString &defaultSuffix)
{
    QFileDialog dialog(defaultParent(), caption, toNativeLocal(dir), qtFilterFromDelphi(filter));
    prepara(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    const std::optional<QStringList> paths = scelti(dialog);
    if (!paths)
        return std::nullopt;
    return paths->constFirst();
}

std::optional<QString> WidgetFileDialogs::chooseDirectory(const QString &caption, const QString &dir)
{
    QFileDialog dialog(defaultParent(), caption, toNativeLocal(dir));
    prepara(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const std::optional<QStringList> paths = scelti(dialog);
    if (!paths)
        return std::nullopt;
    return paths->constFirst();
}

QFont toQFont(const FontChoice &font)
{
    QFont f(font.family);
    if (font.pointSize > 0)
        f.setPointSize(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

FontChoice fromQFont(const QFont &font)
{
    FontChoice c;
    c.family = font.family();
    c.pointSize = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    c.bold = font.bold();
    c.italic = font.italic();
    c.underline = font.underline();
    c.strikeOut = font.strikeOut();
    return c;
}

std::optional<FontChoice> WidgetFileDialogs::chooseFont(const FontChoice &initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, fontIniziale(initial), defaultParent(), QStringLiteral("Carattere"));
    if (!ok)
        return std::nullopt;
    return fromQFont(font);
}

std::optional<Rgb> WidgetFileDialogs::chooseColor(Rgb initial)
{
    const QColor color = QColorDialog::getColor(QColor::fromRgba(initial), defaultParent(), QStringLiteral("Colore"));
    if (!color.isValid())
        return std::nullopt;
    return Rgb(color.rgba());
}

} // namespace vardof::platform
