/*
 * Declares the Qt-dialog implementation of IFileDialogs, whose methods return nullopt when the
 * user cancels, and the two conversions between FontChoice and QFont used by the font chooser.
 */
#pragma once

// IFileDialogs with the Qt dialogs.

#include "platform/FileDialogs.h"

class QFont;

namespace vardof::platform {

class WidgetFileDialogs : public IFileDialogs
{
public:
    std::optional<QString> openFile(const QString &caption, const QString &dir, const QString &filter) override;
    std::optional<QStringList> openFiles(const QString &caption, const QString &dir, const QString &filter) override;
    std::optional<QString> saveFile(const QString &caption, const QString &dir, const QString &filter,
                                    const QString &defaultSuffix = QString()) override;
    std::optional<QString> chooseDirectory(const QString &caption, const QString &dir) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;
    std::optional<Rgb> chooseColor(Rgb initial) override;
};

// The size is set only when pointSize is positive; otherwise Qt's default size stays.
QFont toQFont(const FontChoice &font);
// Sizes come back in whole points: a font with only a fractional size is rounded, so 10.5 gives
// 11.
FontChoice fromQFont(const QFont &font);

} // namespace vardof::platform
