/*
 * Installs a Qt message handler that swallows one QProcess warning and hands other messages to the
 * handler that was installed before it.
 */
#include "qt_messages.h"

#include <QString>
#include <QtGlobal>

namespace arena {

namespace {

QtMessageHandler previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QProcess: Destroyed while")))
        return;
    previous(type, context, message);
}

}  // namespace

void dropProcessWarnings() {
    previous = qInstallMessageHandler(filter);
}

}  // namespace arena
