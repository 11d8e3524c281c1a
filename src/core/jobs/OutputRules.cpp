#include "core/jobs/OutputRules.h"

#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"

#include <QFile>
#include <QFileInfo>

QString entradaSubstituida(const QString& output, const QStringList& inputs)
{
    for (const auto& input : inputs)
        if (sameFile(output, input))
            return input;
    return {};
}

QString motivoSaidaIgualEntrada(const QString& output)
{
    return QStringLiteral("o arquivo de destino ") + output +
           QStringLiteral(" é um dos arquivos de entrada e não será substituído");
}

QString motivoSemEspaco()
{
    return QStringLiteral("não há espaço livre no disco");
}

QString motivoNaoGravou()
{
    return QStringLiteral("não foi possível gravar o arquivo de destino");
}

QString motivoFalhaGravacao(const QString& temp, int err)
{
    if (isNoSpaceError(err))
        return motivoSemEspaco();
    const QFileInfo fi(temp);
    if (noSpaceLeft(fi.absolutePath(), fi.exists() ? fi.size() : 0))
        return motivoSemEspaco();
    return motivoNaoGravou();
}

QString concluirSaida(const QString& temp, const QString& finalPath,
                      const std::function<QString(const QString& temp)>& check)
{
    QString reason;
    if (const int err = syncFile(temp); err != 0)
        reason = motivoFalhaGravacao(temp, err);
    else if (check)
        reason = check(temp);
    if (reason.isEmpty() && !replaceFile(temp, finalPath))
        reason = motivoNaoGravou();
    if (!reason.isEmpty())
        QFile::remove(temp);
    return reason;
}

QString gravarSaida(const QString& finalPath, const QByteArray& bytes,
                    const std::function<QString(const QString& temp)>& check)
{
    if (!QFileInfo(QFileInfo(finalPath).absolutePath()).isDir())
        return motivoNaoGravou();
    const QString temp = temporarySibling(finalPath);
    if (const int err = writeFileDurably(temp, bytes); err != 0)
        return motivoFalhaGravacao(temp, err);
    return concluirSaida(temp, finalPath, check);
}

QString copiarParaSaida(const QString& source, const QString& finalPath)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("arquivo não encontrado");
    const QByteArray bytes = in.readAll();
    if (bytes.size() != in.size())
        return QStringLiteral("arquivo danificado ou ilegível");
    return gravarSaida(finalPath, bytes, [&](const QString& temp) {
        QFile out(temp);
        return out.open(QIODevice::ReadOnly) && out.readAll() == bytes ? QString()
                                                                       : motivoNaoGravou();
    });
}
