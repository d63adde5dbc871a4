/*
 * Finds the programming library among a list of candidates and forwards programming calls to it.
 * load() must succeed before ProgFirmware can reach the library; it stores the resolved function
 * pointers, and ProgFirmware picks the variant with progress when both the library and the caller
 * support it.
 */
#include "firmware/BurnkitFlasher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

BurnkitFlasher::BurnkitFlasher(QStringList candidates) : candidates_(std::move(candidates)) {
    // The defaults apply only to an empty list; a caller's own candidates replace them entirely.
    if (candidates_.isEmpty()) {
        const QDir bin(QCoreApplication::applicationDirPath());
        candidates_ << bin.filePath(QStringLiteral("libBurnkit.so"));
#ifdef TREMORA_PRIVATE_LIBDIR_FROM_BIN
        // An installed program keeps its libraries in a private folder.
        candidates_ << QDir::cleanPath(bin.filePath(QStringLiteral(TREMORA_PRIVATE_LIBDIR_FROM_BIN "/libBurnkit.so")));
#endif
        candidates_ << QStringLiteral("Burnkit");
    }
}

bool BurnkitFlasher::load(QString& error) {
    // Once a library is loaded, later calls succeed at once and keep it.
    if (prog_)
        return true;
    QStringList tried;
    for (const QString& name : candidates_) {
        // A path that does not exist is skipped quietly; a bare name goes to the linker.
        if (name.contains(QLatin1Char('/')) && !QFileInfo::exists(name))
            continue;
        library_.setFileName(name);
        if (!library_.load()) {
            tried << library_.errorString();
            continue;
        }
        prog_ = reinterpret_cast<ProgFirmwareFn>(library_.resolve("ProgFirmware"));
        if (prog_) {
            // May stay null: this entry point is optional, and only a missing ProgFirmware rejects
            // a candidate.
            progWithProgress_ = reinterpret_cast<ProgFirmwareWithProgressFn>(library_.resolve("ProgFirmwareWithProgress"));
            loadedFrom_ = library_.fileName();
            return true;
        }
        tried << QStringLiteral("%1 has no ProgFirmware").arg(library_.fileName());
        library_.unload();
    }
    error = QStringLiteral("The programming library libBurnkit.so could not be loaded");
    if (!tried.isEmpty())
        error += QStringLiteral(": ") + tried.join(QStringLiteral("; "));
    return false;
}

int32_t BurnkitFlasher::ProgFirmware(const QByteArray& path, const QByteArray& port, const Progress& progress) {
    if (progWithProgress_ && progress) {
        // A lambda without captures converts to the plain function pointer the library takes; the
        // caller's callback travels as the context pointer and is valid only during this call.
        const ProgressFn relay = [](void* context, int32_t sent, int32_t total) {
            (*static_cast<const Progress*>(context))(sent, total);
        };
        return progWithProgress_(path.constData(), port.constData(), relay, const_cast<Progress*>(&progress));
    }
    // Without a loaded library the result is 1, which ProgFirmwareResultText words as a failure to
    // open the file.
    return prog_ ? prog_(path.constData(), port.constData()) : 1;
}
